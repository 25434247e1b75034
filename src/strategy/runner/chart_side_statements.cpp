// The information labels beside the main chart and the indicators of the panes.

#include "strategy/runner/strategy_runner.h"

#include "chart/pane_indicators.h"
#include "common/basic_number.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"
#include "strategy/program/payload_items.h"
#include "strategy/runner/statement_arguments.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

namespace {

// Rows count from 0, so the last is 21; the fault text in fn::ShowInfo spells that number out and
// has to change along with this one.
constexpr int kInfoRows = 22;

// The text an information row shows: an item picked from the editor's list ("&" and a name
// with "#", "&V<x>", "&S<n>$") or the text as written.
Result<QString> shown_text(const VariableStore& vars, const QString& text) {
    const payload::PickedItem item = payload::decode_picked_item(text);
    // The "#" is tested first, so a text ending in one is looked up by name even if its start
    // looks like a numbered item.
    if (item.text.endsWith(u'#')) {
        // A typed "<x><name>#" loses its first character as a picked one its "&".
        const QStringView name = item.picked ? item.name : item.text.mid(1);
        // Only the first 20 characters take part in the lookup. A typed name still carries its
        // closing "#" here, which counts towards the 20.
        auto v = find_named_value(vars, name.left(20));
        if (!v) return v.failure();
        return single_text(*v);
    }
    if (item.numeric()) {
        auto slot = numeric_slot(item.index, text);
        if (!slot) return slot.failure();
        return single_text(vars.numeric[size_t(*slot)]);
    }
    if (item.text_variable()) return string_variable_item(vars, item);
    // Text that matches none of the picked forms is no error; it is shown as it stands.
    return text;
}

// Takes the pane as written, not the index counted from 0, so the message shows what the program
// says.
Error no_pane(const QString& text) {
    return run_error(RunFault::InvalidArgument, QStringLiteral("pane \"%1\" is none of 1 to 3").arg(text));
}

}  // namespace

// True lets the run go on and false means error_ has been filled. Variables are only read here;
// the effects go to the chart host. Both indicator statements wait for the last bar, while an
// information row does so only if its own flag asks for it.
bool StrategyRunner::exec_chart_side(const RunLine& line, int last_bar) {
    const QString& token = line.tokens[0];
    const VariableStore& vars = runtime.variables;
    auto failed = [&](const Error& e) {
        error_ = e;
        return false;
    };

    switch (line.code) {
        case fn::ShowInfo: {
            const auto info = split_statement<payload::ShowInfo<>>(runtime, token);
            if (!info) return failed(info.failure());
            // The skip comes before the row and the text are resolved, so on earlier bars a
            // flagged row with bad arguments raises no fault.
            if (info->last_bar_only == u"1" && run_bar < last_bar) return true;
            auto row_value = value_argument(vars, info->row, "an information row");
            if (!row_value) return failed(row_value.failure());
            const auto row = to_int16(*row_value);
            if (!row || *row < 0 || *row >= kInfoRows)
                return failed(run_error(RunFault::InvalidArgument, QStringLiteral("information row %1 is none of 0 to 21").arg(single_text(*row_value))));
            // Resolved before any of the look is read: a text that names an unknown variable fails
            // with the label untouched.
            auto text = shown_text(vars, info->text);
            if (!text) return failed(text.failure());

            // What was set before a bad argument stays on the label.
            InfoRowLook look;
            // Sends what has been gathered so far and then fails. The size is read first, so its
            // presence tells whether there is anything to send: with a bad text colour, the size,
            // bold, italic and font name still reach the label, while a bad size sends nothing.
            // The order in which the fields are read below therefore decides what a faulty
            // statement leaves behind.
            auto stop = [&](const Error& e) {
                if (look.font_size) hosts_->chart.set_info_row(*row, look);
                return failed(e);
            };
            auto size = small_number(info->size, "a font size");
            if (!size) return stop(size.failure());
            look.font_size = *size;
            auto bold = small_number(info->bold, "a bold switch");
            if (!bold) return stop(bold.failure());
            // Only 1 switches it on; any other number is accepted as off.
            look.bold = *bold == 1;
            auto italic = small_number(info->italic, "an italic switch");
            if (!italic) return stop(italic.failure());
            look.italic = *italic == 1;
            look.font_name = info->font;
            auto fore = whole_number(info->text_colour, "a text colour");
            if (!fore) return stop(fore.failure());
            look.text_colour = uint32_t(*fore);
            auto back = whole_number(info->back_colour, "a back colour");
            if (!back) return stop(back.failure());
            look.back_colour = uint32_t(*back);
            const QString& align = info->align;
            // Anything other than "2" or "1", an empty field included, aligns left without a
            // fault.
            look.align = align == u"2" ? InfoRowLook::Align::Right
                       : align == u"1" ? InfoRowLook::Align::Centre
                                       : InfoRowLook::Align::Left;
            // Filled in last, although it has long been known, so a look sent by stop never
            // carries the new text.
            look.text = *text;
            hosts_->chart.set_info_row(*row, look);
            return true;
        }
        case fn::ProgramIndicator: {
            if (run_bar != last_bar) return true;
            const Result<payload::DigitAndText> decoded = payload::decode_digit_and_text(token);
            // A token that fails to decode becomes an empty digit, which the pane test below turns
            // into the fault.
            const payload::DigitAndText named = decoded ? *decoded : payload::DigitAndText{};
            // The program counts panes from 1 and the chart from 0, so "1" gives 0. A "0" and a
            // character that is no digit both give -1 and are refused. QChar accepts digits of
            // other scripts too, which is why digitValue is used and not a subtraction of "0".
            const int pane = named.digit.isDigit() ? named.digit.digitValue() - 1 : -1;
            if (pane < 0 || pane >= kPaneCount) return failed(no_pane(named.digit.isNull() ? QString() : QString(named.digit)));
            hosts_->chart.choose_pane_indicator(pane, kProgramIndicator);
            hosts_->chart.set_pane_name(pane, named.text);
            return true;
        }
        case fn::SystemIndicator: {
            if (run_bar != last_bar) return true;
            const auto shown = split_statement<payload::SystemIndicator<>>(runtime, token);
            if (!shown) return failed(shown.failure());
            auto pane_number = small_number(shown->pane, "a pane");
            if (!pane_number) return failed(pane_number.failure());
            const int pane = *pane_number - 1;
            if (pane < 0 || pane >= kPaneCount) return failed(no_pane(shown->pane));
            const QString& indicator = shown->indicator;
            // The field may hold more than the bare code, so its number is taken out first; the
            // fault below still quotes the whole field.
            auto code = small_number(payload::decode_system_indicator_item(indicator).number.toString(), "an indicator code");
            if (!code) return failed(code.failure());
            // The program's own indicator is chosen by fn::ProgramIndicator; no other code has a pane.
            if (!system_indicator_info(*code))
                return failed(run_error(RunFault::InvalidArgument, QStringLiteral("indicator \"%1\" is none of 0 to 12").arg(indicator)));
            std::array<float, kPaneParameterCount> numbers{};
            // Pointers into the decoded statement, in the order in which set_pane_params takes the
            // numbers; they hold as long as that statement does.
            const std::array parameters{&shown->parameter1, &shown->parameter2, &shown->parameter3};
            for (size_t k = 0; k < parameters.size(); ++k) {
                const QString& parameter = *parameters[k];
                auto p = single_number(parameter, "an indicator parameter");
                if (!p) return failed(p.failure());
                // The pane keeps them as 16-bit whole numbers.
                if (!to_int16(*p))
                    return failed(run_error(RunFault::Overflow, QStringLiteral("an indicator parameter beyond 16 bits: %1").arg(parameter)));
                numbers[k] = *p;
            }
            // The chart is first touched here, after all three parameters have passed, so a bad
            // third one leaves the pane with its former indicator.
            hosts_->chart.choose_pane_indicator(pane, *code);
            hosts_->chart.set_pane_params(pane, numbers[0], numbers[1], numbers[2]);
            return true;
        }
        default:
            return failed(run_error(RunFault::NotAvailable, QStringLiteral("statement %1 is not carried out by this version").arg(code_text(line.code))));
    }
}

}  // namespace kavo
