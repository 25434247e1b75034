#pragma once
// Payload families of the statements, literals, variables and texts; see payload_codec.h for the rules every codec keeps.
//
// Where a field has no end of its own (a text, a "/" list) its width is what the reader that
// carries the code out takes; a shorter cut a display makes is the display's own.

#include "strategy/program/payload_codec.h"
#include "strategy/program/token_payload.h"

#include <cstddef>
#include <cstdint>
#include <array>
#include <optional>

namespace kavo::payload {

// The width of a text read to the token's end.
inline constexpr int kWholeText = kWholePayload.width;

// A width that differs from code to code of one family.
struct StatementWidth {
    int16_t code;
    int width;
};

// Every code of `family`, and no other, has exactly one row of `table`, with a width.
template <std::size_t N>
constexpr bool widths_cover_family(const StatementWidth (&table)[N], PayloadFamily family) {
    for (const StatementWidth& row : table) {
        if (row.width <= 0) return false;
    }
    for (const FunctionCodeInfo& info : kFunctionCodes) {
        int rows = 0;
        for (const StatementWidth& row : table) rows += row.code == info.code ? 1 : 0;
        if (rows != (info.family == family ? 1 : 0)) return false;
    }
    return true;
}

// The widths of a table by code, so that the readers that run on every bar look a width up at
// once instead of searching the rows.
template <std::size_t N>
constexpr std::array<int, kFunctionCodeCount> widths_by_code(const StatementWidth (&table)[N]) {
    std::array<int, kFunctionCodeCount> widths{};
    for (const StatementWidth& row : table) widths[std::size_t(row.code)] = row.width;
    return widths;
}
constexpr int width_of(const std::array<int, kFunctionCodeCount>& widths, int code) {
    return code >= 0 && code < kFunctionCodeCount ? widths[std::size_t(code)] : 0;
}

// ---- LineNumber (fn::Goto): the Goto target as typed, unpadded.
struct LineNumber {
    QString target;
};
inline constexpr Field kLineNumberField{4, 10};
Result<LineNumber> decode_line_number(QStringView token);
Result<Token> encode(int code, const LineNumber& p);

// ---- ChartMark (fn::Show): direction, mark and the colour as a decimal text. What the token does
// not have decodes as the null QChar or the empty text; a bare fn::Show stands for ChartMark{}.
using ChartMark = kavo::ChartMark;
inline constexpr Field kMarkDirectionField{4, 1};
inline constexpr Field kMarkField{5, 1};
inline constexpr Field kMarkColourField{6, 10};
Result<ChartMark> decode_chart_mark(QStringView token);
Result<Token> encode(int code, const ChartMark& p);
// The payload of the mark, unchecked: what is set, in its order.
QString chart_mark_text(const ChartMark& p);

// ---- NumberLiteral (fn::Number): the number as typed.
struct NumberLiteral {
    QString text;
};
inline constexpr Field kNumberLiteralField{4, 20};
Result<NumberLiteral> decode_number_literal(QStringView token);
Result<Token> encode(int code, const NumberLiteral& p);

// ---- TextLiteral (fn::Text): "^", then the text as typed, possibly empty. The evaluator takes 100
// characters from the mark, which leaves 99 for the text.
struct TextLiteral {
    QString text;
};
inline constexpr QChar kTextLiteralMark = u'^';
inline constexpr Field kTextLiteralField{4, 100};  // the mark and the text
// Without its mark, which the catalogue always writes, the field is all text.
Result<TextLiteral> decode_text_literal(QStringView token);
Result<Token> encode(int code, const TextLiteral& p);

// ---- NamedVariable (fn::Named): the name, without "#".
struct NamedVariable {
    QString name;
};
inline constexpr Field kNamedVariableField{4, 20};
Result<NamedVariable> decode_named_variable(QStringView token);
Result<Token> encode(int code, const NamedVariable& p);

// ---- PrintItem (fn::Print): the item number in three digits (099, 100-125, 314-323),
// then the text.
struct PrintItem {
    QString item;
    QString text;
};
inline constexpr Field kPrintItemField{4, 3};
inline constexpr Field kPrintTextField{7, 50};
Result<PrintItem> decode_print_item(QStringView token);
Result<Token> encode(int code, const PrintItem& p);

// ---- FreeText: one text as typed, never split; read as far as the code's reader takes it.
struct FreeText {
    QString text;
};
inline constexpr StatementWidth kFreeTextWidths[] = {
    {fn::Comment, kWholeText},  // nothing carries a comment out
    {fn::Sub, kWholeText},      // a GoSub finds its Sub by the whole first token
    {fn::GoSub, 50},
    {fn::InputBox, 50},
    {fn::Shell, 80},
    {fn::DeleteFile, 80},
    {fn::DataCount, 80},
    {fn::Len, 3},
    {fn::Trim, 3},
    {fn::Space, 10},
    {fn::Cstr, 10},
    {fn::Cnum, 10},
    {fn::Delay, 7},
    {fn::BackgroundColour, 10},
    {fn::SystemParameter, 2},
    {fn::CurrentProduct, 100},
    {fn::SharedInfo, 100},
};
static_assert(widths_cover_family(kFreeTextWidths, PayloadFamily::FreeText), "one read width for every free-text code");
// Characters 4 on, as far as the code's reader takes them; nothing for a code of another family.
inline constexpr std::array<int, kFunctionCodeCount> kFreeTextWidthByCode = widths_by_code(kFreeTextWidths);
constexpr Field free_text_field(int code) { return {4, width_of(kFreeTextWidthByCode, code)}; }
Result<FreeText> decode_free_text(QStringView token);
Result<Token> encode(int code, const FreeText& p);

// ---- SoundPath (fn::PlaySound): the wave file, then "單" when it plays once a bar. A path played
// every time is read to 80 characters, one played once to the token's end.
struct SoundPath {
    QString path;
    bool once = false;
};
inline constexpr QChar kOnceMark = u'單';
inline constexpr Field kSoundPathField{4, 80};
Result<SoundPath> decode_sound_path(QStringView token);
Result<Token> encode(int code, const SoundPath& p);

// ---- ForLoop (fn::For): the loop variable's number 100-125 in three digits, then start, end and
// step joined by "/", each a number, "V" and a letter, or "<name>#". A bound the token lacks is
// empty; the pieces past the step are kept, so that the token encodes back as it was.
struct ForLoop {
    QString variable;
    QString start, end, step;
    QStringList more;  // the pieces past the step
    int bounds = -1;   // how many "/" pieces the bounds are; -1 for a loop built to be encoded
    // Every bound piece, in token order.
    QStringList bound_pieces() const;
};
inline constexpr Field kForVariableField{4, 3};
inline constexpr Field kForBoundsField{7, 50};
Result<ForLoop> decode_for_loop(QStringView token);
Result<Token> encode(int code, const ForLoop& p);

// ---- SlashArgs: arguments joined by "/", no padding and no escape; the list is cut from the
// code's window of characters 4 on, and empty pieces are kept.
struct SlashArgs {
    QStringList arguments;
};
inline constexpr StatementWidth kSlashArgsWindows[] = {
    {fn::WriteFile, 100},
    {fn::ReadFile, 80},
    {fn::FindData, 100},
    {fn::DrawLine, 100},
    {fn::DrawRectangle, 100},
    {fn::DrawStepLine, 100},
    {fn::DrawCircle, 100},
    {fn::DrawEllipse, 100},
    {fn::DrawText, 200},
    {fn::DrawBarLine, 100},
    {fn::ShowInfo, 200},
    {fn::SystemIndicator, 200},
    {fn::Left, 100},
    {fn::Right, 100},
    {fn::Mid, 100},
    {fn::Instr, 100},
    {fn::HotKey, 200},
    {fn::BarCounter, 100},  // the value's window; the statement's wider one holds no more of what is written
    {fn::BarIndex, 100},
    {fn::Position, 100},
    {fn::BarColour, 200},
    {fn::WriteTextFile, 100},
    {fn::Signal, 200},
    {fn::HistoryQuote, 100},
    {fn::Debug, 100},
    {fn::ShowRow, 100},
    {fn::Trigger, 100},
    {fn::SendSms, 200},
    {fn::Order, kWholeText},  // nothing carries an order out
    {fn::DayQuote, 100},
    {fn::Imported, 100},
    {fn::PriceMarker, 100},
    {fn::PositionChange, 100},
    {fn::BlockStart, 100},
    {fn::WavePoint, 100},
};
static_assert(widths_cover_family(kSlashArgsWindows, PayloadFamily::SlashArgs), "one window for every \"/\"-list code");
inline constexpr std::array<int, kFunctionCodeCount> kSlashArgsWindowByCode = widths_by_code(kSlashArgsWindows);
constexpr Field slash_args_field(int code) { return {4, width_of(kSlashArgsWindowByCode, code)}; }
Result<SlashArgs> decode_slash_args(QStringView token);
Result<Token> encode(int code, const SlashArgs& p);
// The list's own layout, unchecked: a text cut at every "/", and pieces joined by "/".
inline constexpr QChar kListSeparator = u'/';
QStringList slash_list(QStringView text);
QString slash_text(const QStringList& pieces);
// The same list without a copy, for a reader that cuts it on every bar: the window
// decode_slash_args cuts, as a view of the token, and its pieces as views of the window, in
// order and empty ones included, until `piece` gives false (which this then gives).
Result<QStringView> slash_args_window(QStringView token);
// A plain scan: the lists are short, and a search call for every piece cost more than the list.
template <class Piece>
bool each_slash_piece(QStringView list, Piece&& piece) {
    qsizetype from = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i] != kListSeparator) continue;
        if (!piece(list.mid(from, i - from))) return false;
        from = i + 1;
    }
    return piece(list.mid(from));
}

// ---- ClockSelector (fn::Clock): the part of the clock in two digits "00".."11", then its caption.
struct ClockSelector {
    QString part;
    QString caption;
};
inline constexpr Field kClockPartField{4, 2};
inline constexpr Field kClockCaptionField{6, 10};
Result<ClockSelector> decode_clock_selector(QStringView token);
Result<Token> encode(int code, const ClockSelector& p);

// ---- CommandTemplate (fn::CommandFile): the output template, "z", the command file's path and "單"
// when written once a bar; no "/" between them. The runner reads 250 characters, and the path (with
// its "單") as at most 200 of them after the "z".
struct CommandTemplate {
    QString output;
    std::optional<QString> path;  // nothing when the token has no "z"
    bool once = false;
};
inline constexpr QChar kPathMark = u'z';
inline constexpr Field kCommandTemplateField{4, 250};
inline constexpr int kCommandPathWidth = 200;
Result<CommandTemplate> decode_command_template(QStringView token);
Result<Token> encode(int code, const CommandTemplate& p);

// ---- DigitAndText (fn::ProgramIndicator, fn::Parameter): one digit (fn::ProgramIndicator the pane
// 1-3, fn::Parameter the parameter 1-8), then a text (the indicator's name, the parameter's prompt)
// with no separator.
struct DigitAndText {
    QChar digit;  // null when the token ends at its code
    QString text;
};
inline constexpr Field kDigitField{4, 1};
inline constexpr Field kDigitTextField{5, 10};
Result<DigitAndText> decode_digit_and_text(QStringView token);
Result<Token> encode(int code, const DigitAndText& p);
// A parameter is declared by a line fn::Parameter (digit, prompt), "=", default: the default is the
// third token's payload, whatever its code (a number literal as written), read to ten characters.
inline constexpr Field kParameterDefaultField{4, 10};
QString decode_parameter_default(QStringView default_token);

// The token recoded when its family is one of this file's; nothing for another family.
std::optional<Result<Token>> recode_statements(int code, QStringView token);

}  // namespace kavo::payload
