/*
 * Turns tokens into payload structures and back for the statement, literal, variable and text
 * families. A decoder checks that the token's code belongs to its family, then cuts the payload
 * out by the fields of the header, leaving absent parts empty or null. The matching encoder takes
 * the code separately, checks its family again, refuses values that would read back differently,
 * and only then joins code and payload. The small helpers at the top hold those refusals, and the
 * first one that fails ends the encoding. recode_statements runs both directions for one token,
 * choosing the pair by the code's family. Nothing is kept between calls.
 */
#include "strategy/program/payload_statements.h"

#include "strategy/program/payload_lists.h"

#include "strategy/program/token_payload.h"

namespace kavo::payload {

namespace {

// An encoder gets the code apart from the structure, so the two can disagree. The code is turned
// into its token text and put through the same check the decoders use, which lets both directions
// accept the same codes.
Status statement_family(int code, PayloadFamily family) {
    if (Result<int> known = code_of_family(code_text(code), family); !known) return known.failure();
    return {};
}

// A text that would not come back as it went in: wider than its place, or holding a separator.
Status statement_fits(int code, const QString& text, int width, const char* what) {
    if (text.size() > width) return payload_fault(code, QStringLiteral("%1超過 %2 個字").arg(QString::fromUtf8(what)).arg(width));
    if (const std::optional<QChar> c = forbidden_token_character(text))
        return payload_fault(code, QStringLiteral("%1含有不能存的字元「%2」").arg(QString::fromUtf8(what), QString(*c)));
    return {};
}

// A null character means the part is absent and passes unchecked. Any other is tested as a text of
// one character, so a separator is refused here too.
Status statement_char_fits(int code, QChar c, const char* what) { return c.isNull() ? Status() : statement_fits(code, QString(c), 1, what); }

// A fixed-width field followed by more text must fill its place, or what follows would move.
Status statement_fills(int code, const QString& text, Field field, bool followed, const char* what) {
    if (Status ok = statement_fits(code, text, field.width, what); !ok) return ok;
    if (followed && text.size() != field.width)
        return payload_fault(code, QStringLiteral("%1要 %2 個字").arg(QString::fromUtf8(what)).arg(field.width));
    return {};
}

// Pieces of a "/" list that the list would cut again, and the list's width.
Status statement_list_fits(int code, const QStringList& pieces, int width, const char* what) {
    for (const QString& piece : pieces) {
        // A piece "a/b" would come back as the two pieces "a" and "b", moving all that follow it.
        if (piece.contains(kListSeparator)) return payload_fault(code, QStringLiteral("%1「%2」含有「/」").arg(QString::fromUtf8(what), piece));
    }
    // The width covers the separators as well: three pieces of 4 characters take 14.
    return statement_fits(code, slash_text(pieces), width, what);
}

// An empty cut, as when the token ends before the field, gives the null QChar that the structures
// use for an absent part.
QChar statement_char_at(Field field, QStringView token) {
    const QStringView c = field.in(token);
    return c.isEmpty() ? QChar() : c[0];
}


// Unity builds put the family files in one unit: each keeps its own name for this step.
template <class P>
Result<Token> statements_recoded(int code, const Result<P>& decoded) {
    if (!decoded) return decoded.failure();
    // The overload of encode is picked by the payload type. The new token gets the code passed in,
    // not one taken from the old token.
    return encode(code, *decoded);
}

}  // namespace

// Empty pieces stay: "3//5" gives "3", "" and "5". An empty text gives one empty piece, not an
// empty list.
QStringList slash_list(QStringView text) { return text.toString().split(kListSeparator); }

// An empty list and a list of one empty piece both give the empty text, so after a round trip the
// first comes back as the second.
QString slash_text(const QStringList& pieces) { return pieces.join(kListSeparator); }

// ---- LineNumber

Result<LineNumber> decode_line_number(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::LineNumber); !code) return code.failure();
    return LineNumber{kLineNumberField.text(token)};
}

Result<Token> encode(int code, const LineNumber& p) {
    if (Status ok = statement_family(code, PayloadFamily::LineNumber); !ok) return ok.failure();
    if (Status ok = statement_fits(code, p.target, kLineNumberField.width, "行號"); !ok) return ok.failure();
    return code_text(code) + p.target;
}

// ---- ChartMark

Result<ChartMark> decode_chart_mark(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::ChartMark); !code) return code.failure();
    return ChartMark{statement_char_at(kMarkDirectionField, token), statement_char_at(kMarkField, token), kMarkColourField.text(token)};
}

// Stops at the first absent part, because a later one would slide into its place. A mark without a
// direction is therefore dropped here without notice; encode refuses that case before it calls
// this.
QString chart_mark_text(const ChartMark& p) {
    QString text;
    if (p.direction.isNull()) return text;
    text += p.direction;
    if (p.mark.isNull()) return text;
    return text + p.mark + p.colour;
}

Result<Token> encode(int code, const ChartMark& p) {
    if (Status ok = statement_family(code, PayloadFamily::ChartMark); !ok) return ok.failure();
    // Without a direction the mark would land on character 4 and read back as the direction. The
    // colour depends on the mark in the same way.
    if (p.direction.isNull() && !p.mark.isNull()) return payload_fault(code, QStringLiteral("有圖示而沒有位置"));
    if (p.mark.isNull() && !p.colour.isEmpty()) return payload_fault(code, QStringLiteral("有顏色而沒有圖示"));
    if (Status ok = statement_char_fits(code, p.direction, "位置"); !ok) return ok.failure();
    if (Status ok = statement_char_fits(code, p.mark, "圖示"); !ok) return ok.failure();
    if (Status ok = statement_fits(code, p.colour, kMarkColourField.width, "顏色"); !ok) return ok.failure();
    return code_text(code) + chart_mark_text(p);
}

// ---- NumberLiteral

Result<NumberLiteral> decode_number_literal(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::NumberLiteral); !code) return code.failure();
    return NumberLiteral{kNumberLiteralField.text(token)};
}

Result<Token> encode(int code, const NumberLiteral& p) {
    if (Status ok = statement_family(code, PayloadFamily::NumberLiteral); !ok) return ok.failure();
    // Only width and separators are tested. The text is never parsed as a number, so "1.50" keeps
    // its last zero.
    if (Status ok = statement_fits(code, p.text, kNumberLiteralField.width, "數字"); !ok) return ok.failure();
    return code_text(code) + p.text;
}

// ---- TextLiteral

Result<TextLiteral> decode_text_literal(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::TextLiteral); !code) return code.failure();
    QStringView field = kTextLiteralField.in(token);
    // Only one mark is taken off, so "^^a" decodes to "^a" and a text that itself begins with "^"
    // survives the round trip.
    if (field.startsWith(kTextLiteralMark)) field = field.mid(1);
    return TextLiteral{field.toString()};
}

Result<Token> encode(int code, const TextLiteral& p) {
    if (Status ok = statement_family(code, PayloadFamily::TextLiteral); !ok) return ok.failure();
    if (Status ok = statement_fits(code, p.text, kTextLiteralField.width - 1, "文字"); !ok) return ok.failure();
    // The mark is written even before an empty text. A token that had none gains it when recoded,
    // "abc" becoming "^abc", so an unmarked text of 100 characters decodes but no longer fits.
    return code_text(code) + kTextLiteralMark + p.text;
}

// ---- NamedVariable

Result<NamedVariable> decode_named_variable(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::NamedVariable); !code) return code.failure();
    return NamedVariable{kNamedVariableField.text(token)};
}

Result<Token> encode(int code, const NamedVariable& p) {
    if (Status ok = statement_family(code, PayloadFamily::NamedVariable); !ok) return ok.failure();
    if (Status ok = statement_fits(code, p.name, kNamedVariableField.width, "變數名稱"); !ok) return ok.failure();
    return code_text(code) + p.name;
}

// ---- PrintItem

Result<PrintItem> decode_print_item(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::PrintItem); !code) return code.failure();
    return PrintItem{kPrintItemField.text(token), kPrintTextField.text(token)};
}

Result<Token> encode(int code, const PrintItem& p) {
    if (Status ok = statement_family(code, PayloadFamily::PrintItem); !ok) return ok.failure();
    // Item "99" with text "AB" would be written "99AB" and read back as item "99A" and text "B".
    // With no text after it, a short item comes back unchanged.
    if (Status ok = statement_fills(code, p.item, kPrintItemField, !p.text.isEmpty(), "項目"); !ok) return ok.failure();
    if (Status ok = statement_fits(code, p.text, kPrintTextField.width, "文字"); !ok) return ok.failure();
    return code_text(code) + p.item + p.text;
}

// ---- FreeText

Result<FreeText> decode_free_text(QStringView token) {
    Result<int> code = code_of_family(token, PayloadFamily::FreeText);
    if (!code) return code.failure();
    // The code is kept from the family check because the width depends on it: fn::Len reads 3
    // characters, fn::Shell 80.
    return FreeText{free_text_field(*code).text(token)};
}

Result<Token> encode(int code, const FreeText& p) {
    if (Status ok = statement_family(code, PayloadFamily::FreeText); !ok) return ok.failure();
    // For a code of another family the width would be 0, which is why the family is checked first.
    if (Status ok = statement_fits(code, p.text, free_text_field(code).width, "文字"); !ok) return ok.failure();
    return code_text(code) + p.text;
}

// ---- SoundPath

Result<SoundPath> decode_sound_path(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::SoundPath); !code) return code.failure();
    // The mark is looked for at the end of the whole payload, before any cut to 80 characters. A
    // payload of 120 characters ending in "單" gives a path of 119 played once; without the mark
    // only the first 80 are the path.
    const QStringView payload = kWholePayload.in(token);
    if (payload.endsWith(kOnceMark)) return SoundPath{payload.chopped(1).toString(), true};
    return SoundPath{kSoundPathField.text(token), false};
}

Result<Token> encode(int code, const SoundPath& p) {
    if (Status ok = statement_family(code, PayloadFamily::SoundPath); !ok) return ok.failure();
    // A path played once gives up one character of the whole width to its mark.
    if (Status ok = statement_fits(code, p.path, p.once ? kWholeText - 1 : kSoundPathField.width, "音效檔"); !ok) return ok.failure();
    // A path played once may itself end in "單", since decoding takes off just the last one.
    if (!p.once && p.path.endsWith(kOnceMark)) return payload_fault(code, QStringLiteral("音效檔以「單」結尾，會被讀成只播一次"));
    return code_text(code) + p.path + (p.once ? QString(kOnceMark) : QString());
}

// ---- ForLoop

QStringList ForLoop::bound_pieces() const {
    // A decoded loop is cut back to the pieces its token had: "1/10" sets bounds to 2 and is
    // written "1/10", not "1/10/". With bounds at -1 all three are written, so an empty step
    // leaves a closing "/". Whoever adds a step to a loop decoded with two pieces must change
    // bounds too, or the step is cut off again.
    QStringList pieces{start, end, step};
    pieces += more;
    if (bounds >= 0) pieces.resize(bounds);
    return pieces;
}

Result<ForLoop> decode_for_loop(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::ForLoop); !code) return code.failure();
    // A token that ends after the variable still gives one empty piece, so bounds is 1 and the
    // loop encodes back with nothing after the variable. Pieces that are missing read as empty
    // texts through value().
    const QStringList pieces = slash_list(kForBoundsField.in(token));
    ForLoop loop{kForVariableField.text(token), pieces.value(0), pieces.value(1), pieces.value(2), pieces.mid(3),
                 int(pieces.size())};
    return loop;
}

Result<Token> encode(int code, const ForLoop& p) {
    if (Status ok = statement_family(code, PayloadFamily::ForLoop); !ok) return ok.failure();
    const QStringList pieces = p.bound_pieces();
    const QString bounds = slash_text(pieces);
    // The joined text decides whether something follows, not the pieces: a loop built with three
    // empty bounds still writes "//", so its variable must fill all three places.
    if (Status ok = statement_fills(code, p.variable, kForVariableField, !bounds.isEmpty(), "迴圈變數"); !ok) return ok.failure();
    if (Status ok = statement_list_fits(code, pieces, kForBoundsField.width, "起止與間距"); !ok) return ok.failure();
    return code_text(code) + p.variable + bounds;
}

// ---- SlashArgs

Result<QStringView> slash_args_window(QStringView token) {
    Result<int> code = code_of_family(token, PayloadFamily::SlashArgs);
    if (!code) return code.failure();
    // The view points into the token's own characters and must not outlive them.
    return slash_args_field(*code).in(token);
}

Result<SlashArgs> decode_slash_args(QStringView token) {
    Result<QStringView> window = slash_args_window(token);
    if (!window) return window.failure();
    // The pieces are copies, so unlike the window they do not depend on the token's storage.
    return SlashArgs{slash_list(*window)};
}

Result<Token> encode(int code, const SlashArgs& p) {
    if (Status ok = statement_family(code, PayloadFamily::SlashArgs); !ok) return ok.failure();
    if (Status ok = statement_list_fits(code, p.arguments, slash_args_field(code).width, "參數"); !ok) return ok.failure();
    return code_text(code) + slash_text(p.arguments);
}

// ---- ClockSelector

Result<ClockSelector> decode_clock_selector(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::ClockSelector); !code) return code.failure();
    return ClockSelector{kClockPartField.text(token), kClockCaptionField.text(token)};
}

Result<Token> encode(int code, const ClockSelector& p) {
    if (Status ok = statement_family(code, PayloadFamily::ClockSelector); !ok) return ok.failure();
    // Part "7" with caption "AB" would read back as part "7A" and caption "B".
    if (Status ok = statement_fills(code, p.part, kClockPartField, !p.caption.isEmpty(), "時間項目"); !ok) return ok.failure();
    if (Status ok = statement_fits(code, p.caption, kClockCaptionField.width, "時間名稱"); !ok) return ok.failure();
    return code_text(code) + p.part + p.caption;
}

// ---- CommandTemplate

Result<CommandTemplate> decode_command_template(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::CommandTemplate); !code) return code.failure();
    const QStringView field = kCommandTemplateField.in(token);
    // The first "z" divides the field, so the path may contain further ones but the output may
    // not.
    const qsizetype z = field.indexOf(kPathMark);
    CommandTemplate t;
    // With no "z" the path stays unset, which differs from the empty path of a field that ends in
    // "z".
    if (z < 0) {
        t.output = field.toString();
        return t;
    }
    t.output = field.left(z).toString();
    // The path is cut to its width before the mark is looked for, so a "單" beyond those 200
    // characters does not count. "outza.txt單" gives output "out", path "a.txt" and once.
    QStringView path = field.mid(z + 1, kCommandPathWidth);
    t.once = path.endsWith(kOnceMark);
    if (t.once) path.chop(1);
    t.path = path.toString();
    return t;
}

Result<Token> encode(int code, const CommandTemplate& p) {
    if (Status ok = statement_family(code, PayloadFamily::CommandTemplate); !ok) return ok.failure();
    if (p.output.contains(kPathMark)) return payload_fault(code, QStringLiteral("輸出格式含有「z」，會被讀成檔案路徑的開頭"));
    // The mark is only read after a "z", so without a path there is no place to write it.
    if (!p.path && p.once) return payload_fault(code, QStringLiteral("只寫一次而沒有檔案路徑"));
    QString payload = p.output;
    if (p.path) {
        // The mark counts towards the 200 characters, leaving 199 for a path written once.
        const QString path = *p.path + (p.once ? QString(kOnceMark) : QString());
        if (!p.once && p.path->endsWith(kOnceMark)) return payload_fault(code, QStringLiteral("檔案路徑以「單」結尾，會被讀成只寫一次"));
        if (Status ok = statement_fits(code, path, kCommandPathWidth, "檔案路徑"); !ok) return ok.failure();
        payload += kPathMark + path;
    }
    // The path's own limit is not enough: a path of 200 and its "z" leave the output 49 of the 250
    // characters.
    if (Status ok = statement_fits(code, payload, kCommandTemplateField.width, "命令檔參數"); !ok) return ok.failure();
    return code_text(code) + payload;
}

// ---- DigitAndText

Result<DigitAndText> decode_digit_and_text(QStringView token) {
    if (Result<int> code = code_of_family(token, PayloadFamily::DigitAndText); !code) return code.failure();
    return DigitAndText{statement_char_at(kDigitField, token), kDigitTextField.text(token)};
}

Result<Token> encode(int code, const DigitAndText& p) {
    if (Status ok = statement_family(code, PayloadFamily::DigitAndText); !ok) return ok.failure();
    // The first character of the text would take the digit's place and be read as the digit.
    if (p.digit.isNull() && !p.text.isEmpty()) return payload_fault(code, QStringLiteral("有文字而沒有數字"));
    if (Status ok = statement_char_fits(code, p.digit, "數字"); !ok) return ok.failure();
    if (Status ok = statement_fits(code, p.text, kDigitTextField.width, "文字"); !ok) return ok.failure();
    // A null digit has to be left out explicitly, since a QString made from a null QChar holds one
    // character, U+0000.
    return code_text(code) + (p.digit.isNull() ? QString() : QString(p.digit)) + p.text;
}

// The token's code is not checked, as a default may carry any, so this cannot fail and returns a
// plain text.
QString decode_parameter_default(QStringView default_token) { return kParameterDefaultField.text(default_token); }

// No value means the family is not handled here, and a caller can try elsewhere. A value holding a
// failure means the family is handled but the token could not be decoded or encoded again. What
// lies beyond a field's width is lost in decoding, so the result can be shorter than the token.
std::optional<Result<Token>> recode_statements(int code, QStringView token) {
    switch (payload_family(code)) {
    case PayloadFamily::LineNumber: return statements_recoded(code, decode_line_number(token));
    case PayloadFamily::ChartMark: return statements_recoded(code, decode_chart_mark(token));
    case PayloadFamily::NumberLiteral: return statements_recoded(code, decode_number_literal(token));
    case PayloadFamily::TextLiteral: return statements_recoded(code, decode_text_literal(token));
    case PayloadFamily::NamedVariable: return statements_recoded(code, decode_named_variable(token));
    case PayloadFamily::PrintItem: return statements_recoded(code, decode_print_item(token));
    case PayloadFamily::FreeText: return statements_recoded(code, decode_free_text(token));
    case PayloadFamily::SoundPath: return statements_recoded(code, decode_sound_path(token));
    case PayloadFamily::ForLoop: return statements_recoded(code, decode_for_loop(token));
    case PayloadFamily::SlashArgs:
        // These lists go through the list type belonging to the code, not through the plain
        // SlashArgs pair. The argument of the lambda is only a tag whose nested type names that
        // list. The dereference relies on with_list_type giving a value for each code of this
        // family, so a code added to the family needs a list type as well.
        return *with_list_type(code, [&](auto type) -> Result<Token> {
            const auto list = decode_list<typename decltype(type)::type>(token);
            if (!list) return list.failure();
            return encode(*list);
        });
    case PayloadFamily::ClockSelector: return statements_recoded(code, decode_clock_selector(token));
    case PayloadFamily::CommandTemplate: return statements_recoded(code, decode_command_template(token));
    case PayloadFamily::DigitAndText: return statements_recoded(code, decode_digit_and_text(token));
    default: return std::nullopt;
    }
}

}  // namespace kavo::payload
