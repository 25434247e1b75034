#pragma once
// The renderers of the payload families (PayloadFamily, a column of the code table). Each is
// handed a token whose code is of its family and returns its text; the empty text for a code of
// the family it does not show.

#include "strategy/program/payload_lists.h"
#include "strategy/render/render_rules.h"

namespace kavo::render {

// render_words.cpp: the codes alone, the literals and the statements of one field.
Result<QString> render_code_alone(int code, RenderCall& call);
Result<QString> render_line_number(int code, RenderCall& call);
Result<QString> render_chart_mark(int code, RenderCall& call);
Result<QString> render_number_literal(int code, RenderCall& call);
Result<QString> render_text_literal(int code, RenderCall& call);
Result<QString> render_named_variable(int code, RenderCall& call);
Result<QString> render_digit_and_text(int code, RenderCall& call);

// render_variables.cpp: the functions of variables, Print and the history of a variable.
Result<QString> render_variable_ref(int code, RenderCall& call);
Result<QString> render_round_ref(int code, RenderCall& call);
Result<QString> render_variable_groups(int code, RenderCall& call);
Result<QString> render_print_item(int code, RenderCall& call);
Result<QString> render_history_ref(int code, RenderCall& call);

// render_bar_values.cpp: the values of a bar that carry no parameter fields of an indicator.
Result<QString> render_bar_series_named(int code, RenderCall& call);
Result<QString> render_bar_offset_letter(int code, RenderCall& call);
Result<QString> render_investor_days(int code, RenderCall& call);
Result<QString> render_concentration_level(int code, RenderCall& call);
Result<QString> render_bar_distance_letters(int code, RenderCall& call);
Result<QString> render_range_rank_record(int code, RenderCall& call);
Result<QString> render_support_line_flags(int code, RenderCall& call);
Result<QString> render_consolidation_fields(int code, RenderCall& call);
Result<QString> render_revenue_figure(int code, RenderCall& call);

// render_indicators.cpp
Result<QString> render_indicator(int code, RenderCall& call);
Result<QString> render_money_flow(int code, RenderCall& call);

// render_texts.cpp: free texts, sounds, loops, the clock and the command file.
Result<QString> render_free_text(int code, RenderCall& call);
Result<QString> render_sound_path(int code, RenderCall& call);
Result<QString> render_for_loop(int code, RenderCall& call);
Result<QString> render_clock_selector(int code, RenderCall& call);
Result<QString> render_command_template(int code, RenderCall& call);

// render_lists.cpp: the "/" lists, each decoded once into its code's struct and shown by its
// list_text; the chart's drawings and displays among them are shown by render_displays.cpp.
Result<QString> render_slash_args(int code, RenderCall& call);
Result<QString> list_text(const payload::DrawLine<>& line, const RenderCall& call);
Result<QString> list_text(const payload::DrawRectangle<>& rectangle, const RenderCall& call);
Result<QString> list_text(const payload::DrawStepLine<>& step, const RenderCall& call);
Result<QString> list_text(const payload::DrawCircle<>& circle, const RenderCall& call);
Result<QString> list_text(const payload::DrawEllipse<>& ellipse, const RenderCall& call);
Result<QString> list_text(const payload::DrawText<>& drawn, const RenderCall& call);
Result<QString> list_text(const payload::DrawBarLine<>& bar, const RenderCall& call);
Result<QString> list_text(const payload::ShowInfo<>& info, const RenderCall& call);
Result<QString> list_text(const payload::SystemIndicator<>& indicator, const RenderCall& call);
Result<QString> list_text(const payload::BarColour<>& colour, const RenderCall& call);
Result<QString> list_text(const payload::ShowRow<>& row, const RenderCall& call);
Result<QString> list_text(const payload::PriceMarker<>& marker, const RenderCall& call);

// The list with the numeric variables among its value arguments shown by their current captions.
template <payload::SlashList L>
L with_value_captions(L list, const RenderCall& call) {
    for (auto argument : L::value_arguments()) list.*argument = call.letter_variable_text(list.*argument);
    return list;
}

// render_arrays.cpp: the array range with a value and the turning points.
Result<QString> render_array_range_value(int code, RenderCall& call);
Result<QString> render_array_points(int code, RenderCall& call);

// render_array_families.cpp: Rnd, the loader and the built-ins over cells, ranges and pairs of arrays.
Result<QString> render_array_families(int code, RenderCall& call);

}  // namespace kavo::render
