#pragma once
// The display rules every payload family shares: the argument lists and their splitters, the bar
// prefix, the shown words and variable captions, the number fields and the declared names. One
// RenderCall lives for one token; its lists start empty, so a token never shows what another one
// left.

#include "common/result.h"
#include "strategy/program/strategy_program.h"
#include "strategy/render/token_renderer.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

namespace kavo::render {

inline constexpr int kMaxSlashParts = 20;
inline constexpr int kMaxNameParts = 255;

// Where a bar prefix finds the name of a declared bar offset ("#").
enum class NameSource {
    None,       // the token carries no name: the offset shows "前V#"
    Trailing,   // the name after the period letter (PayloadFamily::BarSeriesNamed)
    Bracketed,  // entry 1 of the names after the first "["; later "#" fields take entries 2 on
};

// The three rules of the function catalogue the prefix is built from.
// "0" " "; a digit d "前d"; anything else "前V" and the character ("" gives "前V").
QString bar_offset_text(QStringView offset_code);
// "A" 日 ... "M" 300分; anything else (lower case included) the empty text.
QString period_name(QStringView letter);
// "" for the current day bar, n + "_" for the current bar, otherwise b + "_" + n + "_" with "前"
// put in front of b when it lacks one.
QString period_prefix(const QString& bar_text, const QString& period);

// Characters first to first + width - 1 of a text (1-based; fewer or none past its end), such as
// the caption after an option's "<n>." or the text after a mark.
QString field(QStringView text, int first, int width);

// A character of a decoded payload as text: empty for one the token does not have.
QString shown_char(QChar c);

// The code's caption as its token shows it: without the runs of blanks that lay the caption out on
// its palette button ("K線  日期" shows "K線日期"; "End If" keeps its blank).
QString shown_word(int code);

// A field that reads as a number ("010", " 12 ", "1.5"), blanks around it allowed.
std::optional<double> field_number(QStringView text);
// Its whole value (rounded half to even, as the original's conversion) in plain decimal; nothing
// when the text is no number or too large.
std::optional<QString> whole_number_text(QStringView text);
// A single-precision value in its shortest form ("0.20" gives "0.2").
std::optional<QString> single_number_text(QStringView text);

// A field as whole_number_text shows it, an array number or a count without its leading zeros;
// no number fails as a conversion.
Result<QString> whole_value_text(QStringView text);
// The same of characters first to first + width - 1 of a text.
Result<QString> whole_field(QStringView text, int first, int width);

// A field read as one of the editor's 16-bit integers (rounded half to even): no number fails as a
// conversion, one too large as an overflow.
Result<int> integer_field(QStringView text);

// Failures with their kinds, as render_token reports them.
Error conversion_failure(QStringView text);
// A number past what its field can hold.
Error overflow_failure(QStringView text);
Error range_failure(const QString& what);
// A "/" list of more than 20 pieces fails as a range failure.
Status slash_pieces_fit(int pieces);

class RenderCall {
public:
    RenderCall(const RenderContext& context, Token& token) : context_(context), token_(token) {}

    const RenderContext& context() const { return context_; }
    // The caller's token; only a bare fn::Show is ever rewritten.
    Token& token() { return token_; }

    std::array<QString, kMaxNameParts + 1> name_parts;
    int name_part_count = 0;
    // The next entry of name_parts that a "#" field shows.
    int name_counter = 1;

    // Split at "[" into name_parts; more than 255 pieces fail.
    Status split_at_bracket(QStringView text);
    // Split at "#", every piece keeping a "#" at its end.
    Status split_at_hash(QStringView text);
    // When the token holds "[": split_at_bracket of the declared names after it, as the codec
    // reads them. The name counter starts again at 1.
    Status split_names(QStringView token);
    // The same with split_at_hash.
    Status split_hash_names(QStringView token);

    // The bar offset and period letter of a bar-bound token as its prefix. A bracketed source
    // splits the names itself (split_names) and, for a declared offset, takes entry 1 and moves the
    // counter on.
    Result<QString> bar_prefix(QStringView token, NameSource source);

    // named_variable_text: the entry at the counter followed by "#"; the counter moves on.
    QString next_name();

    // The caption of palette button `index`; fails (Subscript) when it has none.
    Result<QString> button_caption(int index) const;
    // A payload's variable number (kVariableNumberBase and on): the buttons of Va..Vz; below them
    // the button of that number (fn::Unused099 the stock code's), past them the buttons that would
    // follow fn::Vz's, of which there are none.
    Result<QString> variable_caption(int number) const;
    // Reads the number first: no number fails as a conversion.
    Result<QString> variable_caption(QStringView number_text) const;
    // A text-variable number from kVariableNumberBase: the buttons of fn::S1 and on.
    Result<QString> text_variable_caption(int number) const;
    // An entry that names a numeric variable as "V" and its letter, as the runner reads it, shows
    // by the variable's current caption; any other entry as it stands.
    QString letter_variable_text(const QString& entry) const;
    // A picked item shown without its "&", a numeric variable by its current caption, cut to
    // `width` characters; anything else is shown whole.
    QString picked_variable_text(const QString& item, int width) const;

    // True when `name` (without "#") is one of the program's declared variables.
    bool is_declared(const QString& name) const;

    void notify(const QString& text, const QString& caption) const;

private:
    const RenderContext& context_;
    Token& token_;
};

// number_field_text of a three-digit field: below 900 the decimal value without leading zeros,
// from 900 "V" and the character of code value - 804 (901 "Va"). No number fails.
Result<QString> number_field_text(QStringView field);
// Of a ten-character value field: from 9999900 "V" and the character of code value - 9999804,
// below that the number in its shortest single-precision form.
Result<QString> value_field_text(QStringView field);

// A flag of a dialog's answer: on only when it is "1".
inline bool is_yes(const QString& flag) { return flag == u"1"; }

// The window a drawing or a row goes to: "主畫面" for "0", "技術1" and "技術2" for "1" and "2",
// "技術3" for anything else.
QString pane_name(const QString& pane);
// An item the user picked from a dialog's list is stored with "&" in front: shown without it,
// cut to `width` characters. Anything else is shown whole.
QString picked_item_text(const QString& item, int width);
// The array statistics (array mean, EMA, standard deviation): the array, the first and last
// cells and the parameter.
Result<QString> array_statistic_text(const QString& name, QStringView token);

// Separators.
inline constexpr QLatin1String kOpen("( ");
inline constexpr QLatin1String kClose(" )");
inline constexpr QLatin1String kComma(" , ");

}  // namespace kavo::render
