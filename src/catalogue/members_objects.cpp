/*
 * Builds tokens for the drawing objects, the file count, the program and system indicators and the
 * text functions. Chart objects run from a table: add_members stores a row's index as the member's
 * variant, and chart_object uses it to find the dialog and the function that turns the answers
 * into a token. The text functions share one composer, where the variant stands for the shape of
 * the dialog. All of them pass data through the call's one DialogExchange, so presets must be
 * written before call.show and answers read after it.
 */
#include "catalogue/argument_helpers.h"
#include "catalogue/catalogue_call.h"
#include "catalogue/catalogue_members.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"

#include <vector>

namespace kavo {

namespace {
// Unity builds put the member files in one unit: these names stay this file's.
namespace objects {

using C = Composer;

// A chart object's dialog and its token from the answers.
using ChartToken = Result<Token> (*)(const PaletteCaptions& captions, const DialogExchange& x);

// One row of the chart object table. A row is known by its position, which members carry as their
// variant.
struct ChartObject {
    int code;
    DialogId dialog;
    bool names_all_variables;  // the text box lists every variable (the dialog reads the title)
    ChartToken token;
};

// Each position, size or angle written from the caption the dialog answered.
template <class L>
Result<Token> chart_token(const PaletteCaptions& captions, L list) {
    // value_arguments yields member pointers, and each field they name is rewritten in place
    // before encoding. The list is taken by value, so only this copy changes; fields not named
    // there reach encode as they were filled in.
    for (auto value : L::value_arguments()) list.*value = variable_by_letter(captions, list.*value);
    return payload::encode(list);
}

// The params indices are the contract with the dialog: a field read from the wrong slot still
// compiles, since the slots are all texts. Designated initialisers must also follow the order in
// which the record declares its fields.
Result<Token> draw_line(const PaletteCaptions& captions, const DialogExchange& x) {
    return chart_token(captions, payload::DrawLine<>{.x1 = x.params[1], .y1 = x.params[2], .extend1 = x.params[3],
                                                     .x2 = x.params[4], .y2 = x.params[5], .extend2 = x.params[6],
                                                     .pen = x.params[7], .style = x.params[8], .colour = x.params[9],
                                                     .pane = x.params[10], .show_value = x.params[11],
                                                     .value_order = x.params[12], .value_name = x.params[13]});
}

// params[9] is passed over: the pane is at 10 although the colour is at 8.
Result<Token> draw_rectangle(const PaletteCaptions& captions, const DialogExchange& x) {
    return chart_token(captions, payload::DrawRectangle<>{.x1 = x.params[1], .y1 = x.params[2], .x2 = x.params[3],
                                                          .y2 = x.params[4], .fill = x.params[5], .pen = x.params[6],
                                                          .style = x.params[7], .colour = x.params[8],
                                                          .pane = x.params[10]});
}

// The slots from 6 to 9 are not read; the pane and the value fields keep the places 10 to 13 that
// draw_line also uses.
Result<Token> draw_step_line(const PaletteCaptions& captions, const DialogExchange& x) {
    return chart_token(captions, payload::DrawStepLine<>{.value = x.params[1], .previous = x.params[2], .pen = x.params[3],
                                                         .style = x.params[4], .colour = x.params[5], .pane = x.params[10],
                                                         .show_value = x.params[11], .value_order = x.params[12],
                                                         .value_name = x.params[13]});
}

// The first six arguments sit in the same slots as those of draw_ellipse; the two part at
// params[7].
Result<Token> draw_circle(const PaletteCaptions& captions, const DialogExchange& x) {
    return chart_token(captions, payload::DrawCircle<>{.x = x.params[1], .y = x.params[2], .radius = x.params[3],
                                                       .shape = x.params[4], .start_angle = x.params[5],
                                                       .end_angle = x.params[6], .pen = x.params[7], .style = x.params[8],
                                                       .colour = x.params[9], .pane = x.params[10]});
}

// The ratio takes params[7] and moves the pen, style, colour and pane one slot on from their
// places in draw_circle, so the pane is at 11 here.
Result<Token> draw_ellipse(const PaletteCaptions& captions, const DialogExchange& x) {
    return chart_token(captions, payload::DrawEllipse<>{.x = x.params[1], .y = x.params[2], .radius = x.params[3],
                                                        .shape = x.params[4], .start_angle = x.params[5],
                                                        .end_angle = x.params[6], .ratio = x.params[7], .pen = x.params[8],
                                                        .style = x.params[9], .colour = x.params[10],
                                                        .pane = x.params[11]});
}

// The text is turned by picked_by_letter while the list is built, before chart_token goes over the
// value arguments. params[9] is not read.
Result<Token> draw_text(const PaletteCaptions& captions, const DialogExchange& x) {
    return chart_token(captions, payload::DrawText<>{.x = x.params[1], .y = x.params[2], .size = x.params[3],
                                                     .bold = x.params[4], .italic = x.params[5],
                                                     .text = picked_by_letter(captions, x.params[6]), .font = x.params[7],
                                                     .colour = x.params[8], .pane = x.params[10]});
}

// Only four drawing arguments come before the gap; the slots from 5 to 9 are not read.
Result<Token> draw_bar_line(const PaletteCaptions& captions, const DialogExchange& x) {
    return chart_token(captions, payload::DrawBarLine<>{.value1 = x.params[1], .value2 = x.params[2], .fill = x.params[3],
                                                        .colour = x.params[4], .pane = x.params[10],
                                                        .show_value = x.params[11], .value_order = x.params[12],
                                                        .value_name = x.params[13]});
}

// params[2] is not read, and the filler field always gets the fixed text instead. last_bar_only
// comes from value2, not from params.
Result<Token> show_info(const PaletteCaptions& captions, const DialogExchange& x) {
    return chart_token(captions, payload::ShowInfo<>{.row = x.params[1], .filler = QStringLiteral("inp2"),
                                                     .size = x.params[3], .bold = x.params[4], .italic = x.params[5],
                                                     .text = picked_by_letter(captions, x.params[6]), .font = x.params[7],
                                                     .text_colour = x.params[8], .back_colour = x.params[9],
                                                     .align = x.params[10], .last_bar_only = x.value2});
}

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid. Registration and lookup both read it, which keeps a row's index and its variant in
// step when rows are moved.
const std::vector<ChartObject>& chart_objects() {
    static const std::vector<ChartObject> t = {
        {fn::DrawLine, DialogId::Input34, false, draw_line},
        {fn::DrawRectangle, DialogId::Input35, false, draw_rectangle},
        {fn::DrawStepLine, DialogId::Input36, false, draw_step_line},
        {fn::DrawCircle, DialogId::Input37, false, draw_circle},
        {fn::DrawEllipse, DialogId::Input38, false, draw_ellipse},
        {fn::DrawText, DialogId::Input39, true, draw_text},
        {fn::DrawBarLine, DialogId::Input42, false, draw_bar_line},
        {fn::ShowInfo, DialogId::Input43, true, show_info},
    };
    return t;
}

std::optional<Token> chart_object(CatalogueCall& call, const CatalogueMember& m) {
    // The variant must be an index that add_members took from this table, since [] does not check
    // it.
    const ChartObject& o = chart_objects()[size_t(m.variant)];
    DialogExchange& x = call.exchange();
    const PaletteCaptions& captions = call.captions();
    // value1 takes the user variables into the dialog and brings its outcome back, where an empty
    // text means a cancel.
    x.value1 = call.user_variables();
    x.preset = numeric_variable_list(captions);
    // The title slot has two uses. Rows that list all variables put the list there, and that wins
    // over a member's title; with neither, the slot is left as it was.
    if (o.names_all_variables) x.title = variable_list(captions);
    else if (m.title) x.title = QString::fromUtf16(m.title);
    call.show(o.dialog);
    if (x.value1.isEmpty()) return std::nullopt;
    return call.encoded(o.token(captions, x));
}

// Asks through call.prompt instead of a numbered dialog, so a cancel is a missing value and not an
// empty value1.
std::optional<Token> data_count(CatalogueCall& call, const CatalogueMember& m) {
    const std::optional<QString> path = call.prompt(QStringLiteral("輸入欲查詢之檔案路徑"));
    if (!path) return std::nullopt;
    // The path is put into the exchange before the check, so it is there even when carriable turns
    // it down.
    call.exchange().title = *path;
    if (!call.carriable(*path)) return std::nullopt;
    // The check above looks at the path as typed, while the token holds what stored_path makes of
    // it.
    return call.encoded(payload::encode(m.code, payload::FreeText{stored_path(*path)}));
}

std::optional<Token> program_indicator(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input44);
    if (x.value1.isEmpty()) return std::nullopt;
    const QString row = x.params[1];
    // The row counts by its first character only, and an empty one becomes the null QChar.
    return call.encoded(payload::encode(m.code, payload::DigitAndText{row.isEmpty() ? QChar() : row[0], x.params[2]}));
}

std::optional<Token> system_indicator(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input45);
    if (x.value1.isEmpty()) return std::nullopt;
    // No code is passed, unlike in program_indicator: the record's type alone tells encode which
    // token to write.
    return call.encoded(payload::encode(payload::SystemIndicator<>{.pane = x.params[1], .indicator = x.params[2],
                                                                   .parameter1 = x.params[3], .parameter2 = x.params[4],
                                                                   .parameter3 = x.params[5]}));
}

// An empty value1 cannot tell a cancel from an empty text here, so params[4] is read as well. "ok"
// with an empty box gives the empty text, an empty box without "ok" gives nullopt, and a text that
// is not empty goes on in either case.
std::optional<Token> text_literal(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    x.title = QStringLiteral("請輸入文字");
    // A digit a number entry left behind would be typed into the box.
    x.preset.clear();
    call.show(DialogId::Input1);
    // 確定 on an empty box is the empty text, not a cancel.
    if (x.params[4] != u"ok" && x.value1.isEmpty()) return std::nullopt;
    return call.encoded(payload::encode(m.code, payload::TextLiteral{x.value1}));
}

// The text functions' dialogs, by their shape: the picker of Len and Trim, the count of Left and
// Right, the start and length of Mid, the start and search text of Instr, the one argument of
// Space, Cstr and Cnum.
enum TextShape { kPicked, kCounted, kPart, kSearched, kArgument };

// The variant is used twice: first to choose the dialog, then to choose the record that matches
// its answers. A new shape needs a case in both switches, or it is handled as kArgument.
std::optional<Token> text_function(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    const PaletteCaptions& captions = call.captions();
    // Cnum shares the kArgument shape but is not numeric: it is offered the text variables, and
    // its answer goes in unchanged. For Space and Cstr this flag picks the numeric list and, at
    // the end, the step through variable_by_letter.
    const bool numeric = m.code == fn::Space || m.code == fn::Cstr;
    x.title = QString::fromUtf16(m.title);
    x.preset = numeric ? numeric_variable_list(captions) : text_variable_list(captions);
    // This is the dialog of kArgument, which has no case of its own and takes the default branch.
    DialogId dialog = DialogId::Input50;
    switch (m.variant) {
    case kPicked:
        // The picker lists the ten text variables alone.
        x.value1.clear();
        dialog = DialogId::Input2;
        break;
    case kCounted: dialog = DialogId::Input46; break;
    case kPart: dialog = DialogId::Input47; break;
    case kSearched: dialog = DialogId::Input48; break;
    default: x.value1 = call.user_variables(); break;
    }
    call.show(dialog);
    const QString answer = x.value1;
    if (answer.isEmpty()) return std::nullopt;
    switch (m.variant) {
    case kPicked: return call.encoded(payload::encode(m.code, payload::FreeText{answer}));
    case kCounted:
        // Left and Right are separate record types, so the code has to be compared here; any
        // counted code other than Left is written as Right.
        if (m.code == fn::Left) return call.encoded(payload::encode(payload::Left<>{.variable = answer, .count = x.params[1]}));
        return call.encoded(payload::encode(payload::Right<>{.variable = answer, .count = x.params[1]}));
    case kPart:
        return call.encoded(
            payload::encode(payload::Mid<>{.variable = answer, .start = x.params[1], .length = x.params[2]}));
    case kSearched:
        return call.encoded(
            payload::encode(payload::Instr<>{.variable = answer, .start = x.params[1], .sought = x.params[2]}));
    default: break;
    }
    // Only kArgument gets this far, as the other shapes have returned above.
    return call.encoded(payload::encode(m.code, payload::FreeText{numeric ? variable_by_letter(captions, answer) : answer}));
}

void add_members(std::vector<CatalogueMember>& t) {
    // The defaults serve composers that read neither field; chart_object and text_function depend
    // on the variant.
    const auto composed = [&](int code, ComposeFn compose, int variant = 0, const char16_t* title = nullptr) {
        t.push_back(composed_member(code, compose, variant, title));
    };
    const std::vector<ChartObject>& objects = chart_objects();
    for (size_t i = 0; i < objects.size(); ++i) {
        const int code = objects[i].code;
        // Only the circle and the ellipse get a title. For the other rows nullptr makes
        // chart_object skip its title branch.
        const char16_t* title = code == fn::DrawCircle ? u"圓形設定" : code == fn::DrawEllipse ? u"橢圓形設定" : nullptr;
        // The index goes in as the variant, and chart_object uses it to find this same row again.
        composed(code, chart_object, int(i), title);
    }
    composed(fn::DataCount, data_count);
    // The bar's date and time are bar series of the minute periods.
    t.push_back({fn::BarDate, C::Series, u'a'});
    t.push_back({fn::BarTime, C::Series, u'a'});
    composed(fn::ProgramIndicator, program_indicator);
    composed(fn::SystemIndicator, system_indicator);

    composed(fn::Text, text_literal);
    // From here on each entry pairs a code with the shape of its dialog. text_function reads the
    // title without testing for null, so every entry that uses it supplies one.
    composed(fn::Len, text_function, kPicked, u"Len函數設定");
    composed(fn::Left, text_function, kCounted, u"Left函數設定");
    composed(fn::Right, text_function, kCounted, u"Right函數設定");
    composed(fn::Mid, text_function, kPart, u"Mid函數設定");
    composed(fn::Instr, text_function, kSearched, u"Instr函數設定");
    composed(fn::Trim, text_function, kPicked, u"Trim函數設定");
    composed(fn::Space, text_function, kArgument, u"Space函數設定");
    composed(fn::Cstr, text_function, kArgument, u"Cstr函數設定");
    composed(fn::Cnum, text_function, kArgument, u"Cnum函數設定");
}

}  // namespace objects
}  // namespace

// The one function here that other units can link to, since the rest sits in the unnamed
// namespace.
void add_object_members(std::vector<CatalogueMember>& t) { objects::add_members(t); }

}  // namespace kavo
