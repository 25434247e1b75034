/*
 * Converts strategy tokens to plain value structs and back, one decoder and one encoder for each
 * payload family handled here. A decoder first checks that the token's code belongs to its family,
 * then cuts the text at fixed character places; the matching encoder checks the values and joins
 * them again. Because places are fixed, the encoders refuse values that would shift a later field
 * or be read back as something else. Indicator codes share one pair driven by a layout table,
 * which static assertions check during the build. recode_values chains decoder and encoder to
 * bring a token to its stored form. The state shared between the functions is constant, and faults
 * come back as Status or Result.
 */
#include "strategy/program/payload_values.h"

#include "common/basic_number.h"
#include "strategy/program/token_payload.h"

#include <algorithm>

namespace kavo::payload {

namespace {

// ---- The indicator codes ------------------------------------------------------------------

// How the catalogue writes a field of the code.
enum class FieldForm : uint8_t {
    // The text goes into the token unchanged unless it starts with "#", which is blank-filled to
    // the field's width. Nothing marks where such a field ends, so layouts_hold_together allows
    // this form for a single field only.
    Short,              // a number as typed, without leading zeros; a variable as typed; "#  "
    Padded,             // "010" ("0.02" in a four-character field), "Va ", "#  "
    PaddedWhenFlagged,  // as Padded, but a variable stands as typed unless the EMA flag follows it
    // As Short, but Padded when names follow, so that the field's three characters stand before
    // the "[" of a declared bar offset's name.
    ShortUnlessNamed,
};

// When the catalogue writes the "[" names.
enum class NamesWritten : uint8_t {
    Always,  // whenever the offset or a field is "#"
    // names_suffix refuses names given for such a code, even when its offset or field is "#".
    Never,
};

// One row describes everything after the bar head of one indicator code. The fields stand side by
// side without separators, so the widths alone fix where each one starts, and the flag's place has
// to agree with their sum.
struct IndicatorLayout {
    int code;
    std::array<int, 4> widths;  // 0 past the last field
    int flag_at;                // the EMA flag's character; 0 for none
    FieldForm form;
    NamesWritten names;
};

constexpr int kWholeWidth = 3;  // "000"
// stored_field recognises a decimal field by this width alone. A whole-number field of four
// characters would therefore be written with two decimals as well.
constexpr int kRealWidth = 4;   // "0.00"
// The parameters begin right after the bar head, at character 6 counted from 0. The flag places 9
// and 12 in the table are 6 plus one or two fields of three characters.
constexpr int kFirstFieldAt = kLetterField.first + kLetterField.width;
constexpr int kNoFlag = 0;
// Elements left out of the braces become 0, and field_count takes the first 0 as the end of the
// list.
constexpr std::array<int, 4> kOne{kWholeWidth};
constexpr std::array<int, 4> kTwo{kWholeWidth, kWholeWidth};
constexpr std::array<int, 4> kThree{kWholeWidth, kWholeWidth, kWholeWidth};
constexpr std::array<int, 4> kFour{kWholeWidth, kWholeWidth, kWholeWidth, kWholeWidth};
// Places the three fields at characters 6, 9 and 13, and ends them before character 17.
constexpr std::array<int, 4> kStopAndReverse{kWholeWidth, kRealWidth, kRealWidth};

using F = FieldForm;
using N = NamesWritten;
// The order of the rows does not matter, since kLayoutOfCode finds them by code. A new indicator
// code needs exactly one row here before the file compiles again, and a flag place in it must
// equal 6 plus the sum of the widths.
constexpr IndicatorLayout kIndicatorLayouts[] = {
    {fn::AverageVolume, kOne, kNoFlag, F::Short, N::Always},
    {fn::AveragePrice, kOne, 9, F::PaddedWhenFlagged, N::Always},
    {fn::AverageCross, kTwo, 12, F::Padded, N::Always},
    {fn::VolumeLevel, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::DayTradeLevel, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::ShortMove, kOne, kNoFlag, F::Short, N::Never},
    {fn::PriceLevel, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::MarginLevel, kOne, kNoFlag, F::Short, N::Never},
    {fn::ShortLevel, kOne, kNoFlag, F::Short, N::Never},
    {fn::ForeignHoldingLevel, kOne, kNoFlag, F::Short, N::Never},
    {fn::KdK, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::KdD, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::KdCross, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::MacdFast, kThree, kNoFlag, F::Padded, N::Always},
    {fn::MacdSlow, kThree, kNoFlag, F::Padded, N::Always},
    {fn::MacdCross, kThree, kNoFlag, F::Padded, N::Always},
    {fn::MacdFastLevel, kFour, kNoFlag, F::Padded, N::Always},
    {fn::Mtm, kTwo, kNoFlag, F::Padded, N::Always},
    {fn::MtmAverage, kTwo, kNoFlag, F::Padded, N::Always},
    {fn::MtmCross, kTwo, kNoFlag, F::Padded, N::Always},
    {fn::MtmLevel, kThree, kNoFlag, F::Padded, N::Always},
    {fn::Rsi, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::WRsi, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::Bias, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::Psy, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::PlusDi, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::MinusDi, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::Adx, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::PlusDiLevel, kTwo, kNoFlag, F::Padded, N::Always},
    {fn::MinusDiLevel, kTwo, kNoFlag, F::Padded, N::Always},
    {fn::Cci, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::CciLevel, kTwo, kNoFlag, F::Padded, N::Always},
    {fn::SarCover, kStopAndReverse, kNoFlag, F::Padded, N::Always},
    {fn::SarSell, kStopAndReverse, kNoFlag, F::Padded, N::Always},
    {fn::BiasLevel, kTwo, kNoFlag, F::Padded, N::Always},
    {fn::RangeLow, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::RangeHigh, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::BollingerUpper, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::BollingerLower, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::BollingerWidth, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::RangeMaxVolume, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::RangeMaxDayTrade, kOne, kNoFlag, F::Short, N::Never},
    {fn::RangeAmplitude, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::HighIndicatorDivergence, kThree, kNoFlag, F::Padded, N::Always},
    {fn::LowIndicatorDivergence, kThree, kNoFlag, F::Padded, N::Always},
    {fn::HighAverageDivergence, kOne, kNoFlag, F::Padded, N::Always},
    {fn::LowAverageDivergence, kOne, kNoFlag, F::Padded, N::Always},
    {fn::RangeMaxAccumulation, kOne, kNoFlag, F::Short, N::Never},
    {fn::RangeMaxDistribution, kOne, kNoFlag, F::Short, N::Never},
    {fn::WilliamsR, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::RangeMinVolume, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::AverageTrend, kOne, 9, F::Padded, N::Always},
    {fn::AverageSlope, kOne, 9, F::Padded, N::Always},
    {fn::AverageCrossState, kTwo, kNoFlag, F::Padded, N::Always},
    {fn::KdCrossState, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::MacdCrossState, kThree, kNoFlag, F::Padded, N::Always},
    {fn::MtmCrossState, kTwo, kNoFlag, F::Padded, N::Always},
    {fn::AverageStep, kOne, 9, F::Padded, N::Always},
    {fn::KdJ, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
    {fn::MacdHistogram, kThree, kNoFlag, F::Padded, N::Always},
    {fn::Adxr, kOne, kNoFlag, F::ShortUnlessNamed, N::Always},
};

// Counts the widths up to the first 0, so kStopAndReverse gives 3. It does not notice a width
// standing after a gap; layouts_hold_together rejects such a row.
constexpr int field_count(const IndicatorLayout& row) {
    int count = 0;
    while (count < int(row.widths.size()) && row.widths[std::size_t(count)] > 0) ++count;
    return count;
}

// Compares the layout table with kFunctionCodes during the build. This lets decode_indicator use a
// layout without testing for a missing one, and keeps a second row for a code from silently
// replacing the first in kLayoutOfCode.
constexpr bool one_row_per_indicator_code() {
    for (const FunctionCodeInfo& info : kFunctionCodes) {
        int rows = 0;
        // The comparison adds 1 for a match and 0 otherwise, so both a missing row and a duplicate
        // show up as a wrong count.
        for (const IndicatorLayout& row : kIndicatorLayouts) rows += row.code == info.code;
        if (rows != (info.family == PayloadFamily::Indicator ? 1 : 0)) return false;
    }
    return true;
}
static_assert(one_row_per_indicator_code(), "every indicator code has one layout, and no other code has one");

// Checks each row for the properties that cutting by fixed places depends on. For fn::AverageCross
// the end comes to 6 + 3 + 3 = 12, which is the flag place its row gives.
constexpr bool layouts_hold_together() {
    for (const IndicatorLayout& row : kIndicatorLayouts) {
        const int count = field_count(row);
        int end = kFirstFieldAt;
        for (int i = 0; i < count; ++i) end += row.widths[std::size_t(i)];
        // A width after a 0 would never be counted as a field, so the list must stay empty from
        // the first 0 on.
        for (int i = count; i < int(row.widths.size()); ++i)
            if (row.widths[std::size_t(i)] != 0) return false;
        if (count == 0) return false;
        // The flag follows the fields at once, so that only full-width fields can stand before it.
        if (row.flag_at != kNoFlag && (row.flag_at != end || row.form == FieldForm::Short)) return false;
        // A field without its padding can only be the last thing before the names.
        if ((row.form == FieldForm::Short || row.form == FieldForm::PaddedWhenFlagged ||
             row.form == FieldForm::ShortUnlessNamed) &&
            count != 1)
            return false;
        // The form chooses its padding by the flag, so it makes no sense for a code that cannot
        // carry one.
        if (row.form == FieldForm::PaddedWhenFlagged && row.flag_at == kNoFlag) return false;
    }
    return true;
}
static_assert(layouts_hold_together(), "fields from character 6 on, the flag right after them, unpadded fields last");

// Maps a code straight to its row number, worked out at compile time. -1 marks a code without an
// indicator layout; 0 could not serve, because it is the first row.
constexpr std::array<int16_t, kFunctionCodeCount> kLayoutOfCode = [] {
    std::array<int16_t, kFunctionCodeCount> rows{};
    rows.fill(-1);
    for (std::size_t i = 0; i < std::size(kIndicatorLayouts); ++i)
        rows[std::size_t(kIndicatorLayouts[i].code)] = int16_t(i);
    return rows;
}();

// Gives null for an unknown code and for a code of another family. The test with
// function_code_info has to come first, because the array below is indexed without a bounds check.
const IndicatorLayout* indicator_layout(int code) {
    if (!function_code_info(code)) return nullptr;
    const int row = kLayoutOfCode[std::size_t(code)];
    return row < 0 ? nullptr : &kIndicatorLayouts[row];
}

// ---- Pieces every family uses ---------------------------------------------------------------

Status fits(int code, QStringView text, int width, QStringView what) {
    // The length is counted in UTF-16 units, as Qt strings count it, so an ordinary Chinese
    // character takes one place. An empty text passes; callers that need content test for it
    // themselves.
    if (text.size() > width) return payload_fault(code, QStringLiteral("%1超過 %2 個字").arg(what).arg(width));
    if (const std::optional<QChar> c = forbidden_token_character(text))
        return payload_fault(code, QStringLiteral("%1含有不能存的字元「%2」").arg(what, QString(*c)));
    return {};
}

// A field before the names: a "[" in it would start them.
Status fits_before_names(int code, QStringView text, int width, QStringView what) {
    // The decoders end the fields at the first "[", so a field holding one would lose its tail to
    // the names.
    if (text.contains(u'[')) return payload_fault(code, QStringLiteral("%1含有「[」").arg(what));
    return fits(code, text, width, what);
}

// A field padded with blanks to its place comes back without them.
Status no_padding(int code, QStringView text, QStringView what) {
    // The decoder strips blanks at the end of a padded field, so "Va " would come back as "Va".
    // Refusing it here keeps the value the same after a round trip.
    if (text.endsWith(u' ')) return payload_fault(code, QStringLiteral("%1以空白結尾").arg(what));
    return {};
}

// Whatever follows the head needs both its characters, or it would take their places.
Status head_fits(int code, const BarHead& head, bool more_follows) {
    // A letter without an offset would slide into the offset's place and be read as one.
    if (head.offset.isNull() && !head.letter.isNull())
        return payload_fault(code, QStringLiteral("有週期字母而沒有K線位置"));
    if (more_follows && head.letter.isNull()) return payload_fault(code, QStringLiteral("有參數而沒有K線位置與週期"));
    // The two characters cannot normally be too long, but this call also rejects characters that a
    // token may not hold.
    return fits(code, encode_bar_head(head), kOffsetField.width + kLetterField.width, u"K線位置與週期");
}

// Guards the encoders of the fixed-layout families against a code of another family. The message
// names the expected family, and the index into kPayloadFamilies relies on that table being in the
// order of the enum.
Status same_family(int code, PayloadFamily family) {
    if (payload_family(code) == family) return {};
    return payload_fault(code,
                         QStringLiteral("不是第 %1 類的代碼").arg(QLatin1String(kPayloadFamilies[int(family)].name)));
}

// Removes blanks at the end only, since padding is added on the right; a blank in front belongs to
// the value. The result owns its text, so it may outlive the token.
QString unpadded(QStringView text) {
    while (!text.isEmpty() && text.back() == u' ') text.chop(1);
    return text.toString();
}

// A token that ends before the field gives a null character, which the encoders treat as a missing
// value.
QChar char_in(QStringView token, Field field) {
    const QStringView c = field.in(token);
    return c.isEmpty() ? QChar() : c[0];
}

// The token up to its first "[": the fields end there.
QStringView before_names(QStringView token) {
    // The result is a view into the token and is valid only as long as the token's text. Places
    // counted from the token's start stay the same in it, because only the end is cut off.
    const qsizetype bracket = token.indexOf(u'[');
    return bracket < 0 ? token : token.left(bracket);
}

// Undoes the join in names_suffix: the text "a[b" gives the names "a" and "b". No name list at all
// stays distinct from a list holding one empty name, which is what splitting an empty text gives.
std::optional<QStringList> bracket_names(QStringView token) {
    const std::optional<QString> text = decode_declared_names(token);
    if (!text) return std::nullopt;
    return text->split(u'[');
}

// Accepts only the ASCII digits, not the full-width or other digits that QChar::isDigit would also
// take. Empty text is not a number here, so an empty field is filled with blanks and not zeros.
bool all_digits(QStringView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A number of the "0.00" form: its whole digits and two decimals.
std::optional<QString> with_two_decimals(const QString& text) {
    // "5" and "5." both become "5.00", and "0.5" becomes "0.50". Text such as ".5" or "0.125"
    // gives nothing, and the caller then treats it as plain text. The result may be longer than
    // the input, so its width has to be checked again.
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? QStringView(text) : QStringView(text).left(point);
    const QStringView decimals = point < 0 ? QStringView() : QStringView(text).mid(point + 1);
    if (!all_digits(whole) || decimals.size() > 2 || (!decimals.isEmpty() && !all_digits(decimals)))
        return std::nullopt;
    return whole.toString() + u'.' + decimals.toString().leftJustified(2, u'0');
}

// A parameter field as the code's form writes it into its place of `width` characters.
QString stored_field(const QString& text, int width, FieldForm form, bool flag_follows, bool names_follow) {
    // The form that depends on names is settled first, so the rest deals with three forms only.
    // With names "9" becomes "009", without them it stays "9".
    if (form == FieldForm::ShortUnlessNamed) form = names_follow ? FieldForm::Padded : FieldForm::Short;
    const bool named = text.startsWith(u'#');
    // "#" gets its blanks even in the short form, so a name place keeps its full width.
    if (form == FieldForm::Short) return named ? text.leftJustified(width) : text;
    // A number that fits the field's kind returns from this block. What goes on below is a
    // variable, a "#", an empty field or text that is no such number.
    if (width == kRealWidth) {
        if (std::optional<QString> number = with_two_decimals(text)) return *number;
    } else if (all_digits(text)) {
        return text.rightJustified(width, u'0');
    }
    // For fn::AveragePrice the variable "Va" stays "Va" without the flag, but becomes "Va " before
    // it, so that the flag lands on character 9. Numbers were padded above in both cases.
    if (form == FieldForm::PaddedWhenFlagged && !flag_follows && !named) return text;
    return text.leftJustified(width);
}

// Joins the fields without separators and stops at the first fault. The caller must pass no more
// fields than there are widths, because the width is looked up by the field's position; encode for
// Indicator compares the counts before calling.
Result<QString> parameter_fields(int code, const QStringList& fields, const std::array<int, 4>& widths, FieldForm form,
                                 bool flag_follows, bool names_follow) {
    QString text;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString& field = fields[i];
        const int width = widths[std::size_t(i)];
        // This checks the text as given, before any padding or decimals are added to it.
        if (Status ok = fits_before_names(code, field, width, u"參數欄位"); !ok) return ok.failure();
        if (Status ok = no_padding(code, field, u"參數欄位"); !ok) return ok.failure();
        const QString stored = stored_field(field, width, form, flag_follows, names_follow);
        // Writing the decimals can make a field too wide after it passed the first check: "12.5"
        // fits four characters, but its stored form "12.50" needs five.
        if (stored.size() > width)
            return payload_fault(code, QStringLiteral("參數欄位「%1」寫不進 %2 個字").arg(field).arg(width));
        text += stored;
    }
    return text;
}

// The names as the code writes them: one for each "#" place, the offset's first, in the forms
// where the code writes them at all.
Result<QString> names_suffix(int code, NamesWritten rule, const BarHead& head, const QStringList& fields,
                             const std::optional<QStringList>& names) {
    // With offset "#" and the fields "#" and "10" there are two places, so the names "a" and "b"
    // are written as "[a[b". A "#" field counts by its first character alone.
    const int named_fields =
        int(std::count_if(fields.begin(), fields.end(), [](const QString& f) { return f.startsWith(u'#'); }));
    const int places = (head.offset == u'#' ? 1 : 0) + named_fields;
    const bool written = rule == NamesWritten::Always && places > 0;
    if (!written) {
        // Names that would not be written are an error, so that they are not lost without a word.
        if (names) return payload_fault(code, QStringLiteral("這種寫法沒有名稱"));
        return QString();
    }
    if (!names || names->size() != places) return payload_fault(code, QStringLiteral("應有 %1 個名稱").arg(places));
    for (const QString& name : *names) {
        // "[" separates the names, so one inside a name would split it in two when read back.
        if (name.contains(u'[')) return payload_fault(code, QStringLiteral("名稱「%1」含有「[」").arg(name));
    }
    const QString text = names->join(u'[');
    // The limit covers the names and the "[" between them, but not the "[" in front of the first.
    if (Status ok = fits(code, text, kDeclaredNamesWidth, u"名稱"); !ok) return ok.failure();
    return u'[' + text;
}


// Fills the number's place when the variable is given by name. decode_round_ref looks for a name
// when it cannot read a number there.
constexpr QLatin1String kRoundDeclaredMark("###");

// Unity builds put the family files in one unit: each keeps its own name for this step.
template <class P>
Result<Token> values_recoded(int code, const Result<P>& decoded) {
    // Passes a decoding fault on unchanged. Otherwise the type of the decoded value selects the
    // encode overload of its family.
    if (!decoded) return decoded.failure();
    return encode(code, *decoded);
}

}  // namespace

// ---- Indicator -----------------------------------------------------------------------------

std::optional<IndicatorPlaces> indicator_places(int code) {
    const IndicatorLayout* layout = indicator_layout(code);
    if (!layout) return std::nullopt;
    IndicatorPlaces places;
    places.field_count = field_count(*layout);
    // Each field starts where the one before it ends. For fn::SarCover this gives characters 6 to
    // 8, 9 to 12 and 13 to 16.
    int first = kFirstFieldAt;
    for (int i = 0; i < places.field_count; ++i) {
        const int width = layout->widths[std::size_t(i)];
        places.fields[std::size_t(i)] = Field{first, width};
        first += width;
    }
    if (layout->flag_at != kNoFlag) places.flag = Field{layout->flag_at, 1};
    return places;
}

// Cuts a token by its code's layout, the reverse of encode for Indicator. The fields are returned
// as text and not checked as numbers, so a variable or a "#" comes through like any value.
Result<Indicator> decode_indicator(QStringView token) {
    const Result<int> code = code_of_family(token, PayloadFamily::Indicator);
    if (!code) return code.failure();
    // Can be dereferenced without a test: the code is already known to be of the indicator family,
    // and the static assertion gives each such code a layout.
    const IndicatorPlaces places = *indicator_places(*code);
    const QStringView fields = before_names(token);
    Indicator p;
    p.head = decode_bar_head(token);
    // Reading from the part before the names keeps a "1" inside a name from being taken for the
    // flag. Any other character in that place counts as no flag.
    p.exponential = places.flag && places.flag->in(fields) == u"1";
    // Blanks are padding where the form writes them. The short form, and fn::AveragePrice's without
    // its flag, write a field but "#" as typed: blanks there are the field's own, for the reader.
    const FieldForm form = indicator_layout(*code)->form;
    // The "[" is looked for in the whole token, because the view of the fields has already been
    // cut off in front of it.
    const bool padded = form == FieldForm::Padded || (form == FieldForm::PaddedWhenFlagged && p.exponential) ||
                        (form == FieldForm::ShortUnlessNamed && token.contains(u'['));
    for (int i = 0; i < places.field_count; ++i) {
        const QStringView field = places.fields[std::size_t(i)].in(fields);
        p.fields.append(padded || field.startsWith(u'#') ? unpadded(field) : field.toString());
    }
    p.names = bracket_names(token);
    return p;
}

// Builds the part after the head first, because head_fits has to know whether anything follows.
// The finished order is code, bar head, fields, flag, names.
Result<Token> encode(int code, const Indicator& p) {
    const IndicatorLayout* layout = indicator_layout(code);
    if (!layout) return payload_fault(code, QStringLiteral("不是技術指標類"));
    // This has to come before parameter_fields, which uses each field's position as an index into
    // the widths.
    if (p.fields.size() != field_count(*layout))
        return payload_fault(code, QStringLiteral("應有 %1 個參數欄位").arg(field_count(*layout)));
    if (p.exponential && layout->flag_at == kNoFlag) return payload_fault(code, QStringLiteral("沒有指數平均的選項"));
    // Whether names were given is passed on as it stands, before they are checked; names_suffix
    // then refuses a list that does not match the "#" places.
    Result<QString> body =
        parameter_fields(code, p.fields, layout->widths, layout->form, p.exponential, p.names.has_value());
    if (!body) return body.failure();
    // Needs no padding in front: with the flag set, the forms allowed beside it fill each field to
    // its full width, so the 1 falls on flag_at. "10" gives "0101" for fn::AveragePrice.
    if (p.exponential) *body += u'1';
    const Result<QString> names = names_suffix(code, layout->names, p.head, p.fields, p.names);
    if (!names) return names.failure();
    *body += *names;
    // An empty short field without flag or names leaves nothing after the head, and then the head
    // may be incomplete too.
    if (Status ok = head_fits(code, p.head, !body->isEmpty()); !ok) return ok.failure();
    return code_text(code) + encode_bar_head(p.head) + *body;
}

// ---- InvestorDays --------------------------------------------------------------------------

Result<InvestorDays> decode_investor_days(QStringView token) {
    if (const Result<int> code = code_of_family(token, PayloadFamily::InvestorDays); !code) return code.failure();
    return InvestorDays{kInvestorField.text(token), kInvestorDaysField.text(token)};
}

Result<Token> encode(int code, const InvestorDays& p) {
    if (Status ok = same_family(code, PayloadFamily::InvestorDays); !ok) return ok.failure();
    if (Status ok = fits(code, p.investor, kInvestorField.width, u"法人"); !ok) return ok.failure();
    // The days start at a fixed character, so a shorter investor text before them would let them
    // slide into its place.
    if (!p.days.isEmpty() && p.investor.size() != kInvestorField.width)
        return payload_fault(code, QStringLiteral("法人應為 %1 個字").arg(kInvestorField.width));
    if (Status ok = fits(code, p.days, kInvestorDaysField.width, u"天數"); !ok) return ok.failure();
    return code_text(code) + p.investor + p.days;
}

// ---- VariableRef ---------------------------------------------------------------------------

Result<VariableRef> decode_variable_ref(QStringView token) {
    if (const Result<int> code = code_of_family(token, PayloadFamily::VariableRef); !code) return code.failure();
    const QString payload = kVariableDeclaredField.text(token);
    // The same characters hold either a number or a name, and only their content tells which. A
    // number is then taken from its own field, a name from the whole declared field.
    if (reads_as_number(payload)) return VariableRef{kVariableNumberField.text(token), QString()};
    return VariableRef{QString(), payload};
}

Result<Token> encode(int code, const VariableRef& p) {
    if (Status ok = same_family(code, PayloadFamily::VariableRef); !ok) return ok.failure();
    // Whichever part is given has to be read back as the same part. A number must therefore read
    // as one, and a name that reads as one is refused.
    if (!p.number.isEmpty()) {
        if (!p.declared.isEmpty()) return payload_fault(code, QStringLiteral("同時有變數編號與名稱"));
        if (Status ok = fits(code, p.number, kVariableNumberField.width, u"變數編號"); !ok) return ok.failure();
        if (!reads_as_number(p.number))
            return payload_fault(code, QStringLiteral("變數編號「%1」不是數字").arg(p.number));
        return code_text(code) + p.number;
    }
    if (Status ok = fits(code, p.declared, kVariableDeclaredField.width, u"變數名稱"); !ok) return ok.failure();
    if (reads_as_number(p.declared))
        return payload_fault(code, QStringLiteral("變數名稱「%1」會讀成變數編號").arg(p.declared));
    return code_text(code) + p.declared;
}

// ---- RoundRef ------------------------------------------------------------------------------

Result<RoundRef> decode_round_ref(QStringView token) {
    if (const Result<int> code = code_of_family(token, PayloadFamily::RoundRef); !code) return code.failure();
    RoundRef p;
    const QString number = kRoundNumberField.text(token);
    p.decimals = kRoundDecimalsField.text(token);
    // The name is taken only when the number's place does not hold a number, so decoding sets one
    // of the two and leaves the other at its default. The decimals are read in both cases.
    if (read_number(number)) p.number = number;
    else p.declared = kRoundDeclaredField.text(token);
    return p;
}

Result<Token> encode(int code, const RoundRef& p) {
    if (Status ok = same_family(code, PayloadFamily::RoundRef); !ok) return ok.failure();
    if (Status ok = fits_before_names(code, p.decimals, kRoundDecimalsField.width, u"小數位數"); !ok)
        return ok.failure();
    // The test is for a name being present, not for its text; an engaged but empty name still
    // takes this way.
    if (p.declared) {
        if (!p.number.isEmpty()) return payload_fault(code, QStringLiteral("同時有變數編號與名稱"));
        // The "[" has its place right after the decimals.
        if (p.decimals.isEmpty()) return payload_fault(code, QStringLiteral("有名稱而沒有小數位數"));
        if (Status ok = fits(code, *p.declared, kRoundDeclaredField.width, u"變數名稱"); !ok) return ok.failure();
        return code_text(code) + kRoundDeclaredMark + p.decimals + u'[' + *p.declared;
    }
    if (Status ok = fits(code, p.number, kRoundNumberField.width, u"變數編號"); !ok) return ok.failure();
    if (!read_number(p.number)) return payload_fault(code, QStringLiteral("變數編號「%1」不是數字").arg(p.number));
    // Decimals have a fixed place behind the number, so a number shorter than its field is allowed
    // only when no decimals follow.
    if (!p.decimals.isEmpty() && p.number.size() != kRoundNumberField.width)
        return payload_fault(code, QStringLiteral("變數編號應為 %1 個字").arg(kRoundNumberField.width));
    return code_text(code) + p.number + p.decimals;
}

// ---- VariableGroups ------------------------------------------------------------------------

Result<VariableGroups> decode_variable_groups(QStringView token) {
    if (const Result<int> code = code_of_family(token, PayloadFamily::VariableGroups); !code) return code.failure();
    const QStringView payload = token_payload(token);
    const qsizetype bracket = payload.indexOf(u'[');
    // Without names the list is cut to its greatest width and then freed of blanks at both ends.
    // With names it runs to the "[" and its blanks are kept, since they may belong to a group.
    QStringView list = bracket < 0 ? payload.left(kVariableListWidth) : payload.left(bracket);
    if (bracket < 0) {
        while (!list.isEmpty() && list.front() == u' ') list = list.mid(1);
        while (!list.isEmpty() && list.back() == u' ') list.chop(1);
    }
    VariableGroups p;
    // The last group takes whatever is left and may be shorter than the others; an empty list
    // gives no groups.
    for (qsizetype i = 0; i < list.size(); i += kVariableGroupWidth)
        p.groups.append(list.mid(i, kVariableGroupWidth).toString());
    // The "#" that ends each name also separates it from the next, so no "[" is needed between
    // them.
    if (bracket >= 0) p.names = hash_pieces(*decode_declared_names(token));
    return p;
}

Result<Token> encode(int code, const VariableGroups& p) {
    if (Status ok = same_family(code, PayloadFamily::VariableGroups); !ok) return ok.failure();
    for (qsizetype i = 0; i < p.groups.size(); ++i) {
        const QString& group = p.groups[i];
        if (Status ok = fits_before_names(code, group, kVariableGroupWidth, u"變數組"); !ok) return ok.failure();
        // Only the last group may be shorter: any other would move the groups after it.
        if (group.isEmpty() || (group.size() < kVariableGroupWidth && i + 1 < p.groups.size()))
            return payload_fault(code, QStringLiteral("變數組「%1」不是 %2 個字").arg(group).arg(kVariableGroupWidth));
    }
    const QString list = p.groups.join(QString());
    // Counts groups that are exactly "##", each of which stands for one name. Two "#" that merely
    // meet across neighbouring groups do not count, because the groups are compared one by one.
    const int named = int(p.groups.count(QStringLiteral("##")));
    if (!p.names) {
        if (named > 0) return payload_fault(code, QStringLiteral("應有 %1 個名稱").arg(named));
        if (Status ok = fits(code, list, kVariableListWidth, u"變數組"); !ok) return ok.failure();
        // The decoder strips these blanks when no names follow, which would shift the division
        // into groups or change the last one.
        if (list.startsWith(u' ') || list.endsWith(u' '))
            return payload_fault(code, QStringLiteral("變數組的頭尾有空白"));
        return code_text(code) + list;
    }
    // The groups "##", "Va", "##" need two names. A name list without any "##" is refused, even an
    // empty one.
    if (named == 0 || p.names->size() != named) return payload_fault(code, QStringLiteral("應有 %1 個名稱").arg(named));
    for (const QString& name : *p.names) {
        // The names are joined without a separator, so "a#" and "b#" become "a#b#". A second "#"
        // or a missing one would make them come apart in other places.
        if (!name.endsWith(u'#') || name.count(u'#') != 1 || name.contains(u'['))
            return payload_fault(code, QStringLiteral("名稱「%1」應以一個「#」結尾").arg(name));
    }
    const QString names = p.names->join(QString());
    if (Status ok = fits(code, names, kDeclaredNamesWidth, u"名稱"); !ok) return ok.failure();
    return code_text(code) + list + u'[' + names;
}

// ---- ConcentrationLevel --------------------------------------------------------------------

Result<ConcentrationLevel> decode_concentration_level(QStringView token) {
    if (const Result<int> code = code_of_family(token, PayloadFamily::ConcentrationLevel); !code) return code.failure();
    return ConcentrationLevel{decode_bar_head(token), kConcentrationLevelField.text(token)};
}

Result<Token> encode(int code, const ConcentrationLevel& p) {
    if (Status ok = same_family(code, PayloadFamily::ConcentrationLevel); !ok) return ok.failure();
    // The level follows the head directly, so it needs both head characters in front of it; an
    // empty level lets the head be incomplete.
    if (Status ok = head_fits(code, p.head, !p.level.isEmpty()); !ok) return ok.failure();
    if (Status ok = fits(code, p.level, kConcentrationLevelField.width, u"檔數"); !ok) return ok.failure();
    return code_text(code) + encode_bar_head(p.head) + p.level;
}

// ---- BarDistanceLetters --------------------------------------------------------------------

Result<BarDistanceLetters> decode_bar_distance_letters(QStringView token) {
    if (const Result<int> code = code_of_family(token, PayloadFamily::BarDistanceLetters); !code) return code.failure();
    return BarDistanceLetters{decode_bar_head(token), char_in(token, kBarDistanceFirstField),
                              char_in(token, kBarDistanceSecondField)};
}

Result<Token> encode(int code, const BarDistanceLetters& p) {
    if (Status ok = same_family(code, PayloadFamily::BarDistanceLetters); !ok) return ok.failure();
    // A second letter standing alone would move into the first one's place and be read as the
    // first.
    if (p.first.isNull() && !p.second.isNull()) return payload_fault(code, QStringLiteral("有第二個變數而沒有第一個"));
    if (Status ok = head_fits(code, p.head, !p.first.isNull()); !ok) return ok.failure();
    QString letters;
    if (!p.first.isNull()) letters += p.first;
    if (!p.second.isNull()) letters += p.second;
    if (Status ok = fits(code, letters, kBarDistanceFirstField.width + kBarDistanceSecondField.width, u"變數字母"); !ok)
        return ok.failure();
    return code_text(code) + encode_bar_head(p.head) + letters;
}

// ---- RangeRankRecord -----------------------------------------------------------------------

namespace {

// Ties a place in the token to the member that holds its text, so that decoder and encoder go
// through one table. The last member is the field's name in fault messages.
struct RecordField {
    Field place;
    QString RangeRankRecord::*text;
    const char16_t* what;
};
// The entries must stay in the order of their places in the token: the decoder uses each place,
// but the encoder only appends texts padded to their widths. The keep count is handled apart,
// because it comes last and is not padded.
const RecordField kRangeRankFields[] = {
    {kRangeRankItemField, &RangeRankRecord::item, u"項目"},
    {kRangeRankBarsField, &RangeRankRecord::bars, u"K線數"},
    {kRangeRankFirstComparisonField, &RangeRankRecord::first_comparison, u"第一個比較"},
    {kRangeRankFirstValueField, &RangeRankRecord::first_value, u"第一個數值"},
    {kRangeRankConnectiveField, &RangeRankRecord::connective, u"And/Or"},
    {kRangeRankSecondComparisonField, &RangeRankRecord::second_comparison, u"第二個比較"},
    {kRangeRankSecondValueField, &RangeRankRecord::second_value, u"第二個數值"},
    {kRangeRankOrderField, &RangeRankRecord::order, u"排序"},
};

}  // namespace

Result<RangeRankRecord> decode_range_rank_record(QStringView token) {
    if (const Result<int> code = code_of_family(token, PayloadFamily::RangeRankRecord); !code) return code.failure();
    RangeRankRecord p;
    p.head = decode_bar_head(token);
    // Blanks at the end are padding in these fields, so an unused field comes back as empty text.
    for (const RecordField& f : kRangeRankFields) p.*f.text = unpadded(f.place.in(token));
    p.keep = kRangeRankKeepField.text(token);
    return p;
}

Result<Token> encode(int code, const RangeRankRecord& p) {
    if (Status ok = same_family(code, PayloadFamily::RangeRankRecord); !ok) return ok.failure();
    // The head has to be complete in any case, because the padded record after it is never empty,
    // even if all its fields are.
    if (Status ok = head_fits(code, p.head, true); !ok) return ok.failure();
    QString record;
    for (const RecordField& f : kRangeRankFields) {
        const QString& text = p.*f.text;
        const QStringView what = QStringView(f.what);
        if (Status ok = fits(code, text, f.place.width, what); !ok) return ok.failure();
        if (Status ok = no_padding(code, text, what); !ok) return ok.failure();
        // Padding each field to its width keeps the next one in its place. An empty field becomes
        // blanks and is read back as empty.
        record += text.leftJustified(f.place.width);
    }
    if (Status ok = fits(code, p.keep, kRangeRankKeepField.width, u"保留筆數"); !ok) return ok.failure();
    return code_text(code) + encode_bar_head(p.head) + record + p.keep;
}

// ---- SupportLineFlags ----------------------------------------------------------------------

Result<SupportLineFlags> decode_support_line_flags(QStringView token) {
    if (const Result<int> code = code_of_family(token, PayloadFamily::SupportLineFlags); !code) return code.failure();
    SupportLineFlags p;
    p.head = decode_bar_head(token);
    // Flags beyond the token's end come back as null characters, so a shorter token is told apart
    // from one that holds blanks there.
    for (int i = 0; i < int(p.flags.size()); ++i)
        p.flags[std::size_t(i)] = char_in(token, Field{kSupportFlagsField.first + i, 1});
    return p;
}

Result<Token> encode(int code, const SupportLineFlags& p) {
    if (Status ok = same_family(code, PayloadFamily::SupportLineFlags); !ok) return ok.failure();
    QString flags;
    for (std::size_t i = 0; i < p.flags.size(); ++i) {
        if (p.flags[i].isNull()) continue;
        // A flag after a missing one would take its place.
        if (flags.size() < qsizetype(i)) return payload_fault(code, QStringLiteral("線的旗標中間有缺"));
        flags += p.flags[i];
    }
    if (Status ok = head_fits(code, p.head, !flags.isEmpty()); !ok) return ok.failure();
    if (Status ok = fits(code, flags, kSupportFlagsField.width, u"線的旗標"); !ok) return ok.failure();
    return code_text(code) + encode_bar_head(p.head) + flags;
}

// ---- ConsolidationFields -------------------------------------------------------------------

Result<ConsolidationFields> decode_consolidation_fields(QStringView token) {
    if (const Result<int> code = code_of_family(token, PayloadFamily::ConsolidationFields); !code)
        return code.failure();
    ConsolidationFields p;
    p.head = decode_bar_head(token);
    // The cells have equal widths, so each place follows from its index, counted from the distance
    // cell.
    for (int i = 0; i < int(p.cells.size()); ++i)
        p.cells[std::size_t(i)] =
            Field{kConsolidationDistanceField.first + i * kConsolidationCellWidth, kConsolidationCellWidth}.text(token);
    return p;
}

Result<Token> encode(int code, const ConsolidationFields& p) {
    if (Status ok = same_family(code, PayloadFamily::ConsolidationFields); !ok) return ok.failure();
    if (Status ok = head_fits(code, p.head, true); !ok) return ok.failure();
    QString cells;
    for (const QString& cell : p.cells) {
        // Numbers get zeros in front, while other text has to bring its full width. A number that
        // is too long is left unchanged by the padding and refused by the next check.
        const QString stored = all_digits(cell) ? cell.rightJustified(kConsolidationCellWidth, u'0') : cell;
        if (Status ok = fits(code, stored, kConsolidationCellWidth, u"欄位"); !ok) return ok.failure();
        // Catches short text that is not a number, and empty cells too: each cell has to be
        // filled, or those after it would move forward.
        if (stored.size() != kConsolidationCellWidth)
            return payload_fault(code, QStringLiteral("欄位「%1」不是 %2 位數").arg(cell).arg(kConsolidationCellWidth));
        cells += stored;
    }
    return code_text(code) + encode_bar_head(p.head) + cells;
}

// ---- RevenueFigure -------------------------------------------------------------------------

Result<RevenueFigure> decode_revenue_figure(QStringView token) {
    if (const Result<int> code = code_of_family(token, PayloadFamily::RevenueFigure); !code) return code.failure();
    return RevenueFigure{decode_bar_head(token), kRevenueFigureField.text(token)};
}

Result<Token> encode(int code, const RevenueFigure& p) {
    if (Status ok = same_family(code, PayloadFamily::RevenueFigure); !ok) return ok.failure();
    // An incomplete head is accepted only when there is no figure, since the figure's place comes
    // right after the head.
    if (Status ok = head_fits(code, p.head, !p.figure.isEmpty()); !ok) return ok.failure();
    if (Status ok = fits(code, p.figure, kRevenueFigureField.width, u"營收項目"); !ok) return ok.failure();
    return code_text(code) + encode_bar_head(p.head) + p.figure;
}

// ---- MoneyFlow -----------------------------------------------------------------------------

namespace {
// Gives money flow codes the same rules as a padded indicator field, so both families share
// parameter_fields and names_suffix.
constexpr FieldForm kMoneyFlowForm = FieldForm::Padded;
constexpr NamesWritten kMoneyFlowNames = NamesWritten::Always;
}  // namespace

Result<MoneyFlow> decode_money_flow(QStringView token) {
    if (const Result<int> code = code_of_family(token, PayloadFamily::MoneyFlow); !code) return code.failure();
    const QStringView fields = before_names(token);
    MoneyFlow p;
    p.head = decode_bar_head(token);
    // Variant and bar count are read from the part before the "[", so a short token does not yield
    // characters of a name.
    p.variant = char_in(fields, kMoneyFlowVariantField);
    p.bars = unpadded(kMoneyFlowBarsField.in(fields));
    p.names = bracket_names(token);
    return p;
}

Result<Token> encode(int code, const MoneyFlow& p) {
    if (Status ok = same_family(code, PayloadFamily::MoneyFlow); !ok) return ok.failure();
    // The bar count has its place after the variant, so there is no token without one.
    if (p.variant.isNull()) return payload_fault(code, QStringLiteral("沒有指標的種類"));
    if (Status ok = fits_before_names(code, QString(p.variant), kMoneyFlowVariantField.width, u"指標的種類"); !ok)
        return ok.failure();
    const QStringList bars{p.bars};
    // The remaining widths are 0 and go unused, as there is just one field. The two false
    // arguments have no effect on the padded form.
    const Result<QString> field = parameter_fields(code, bars, {kMoneyFlowBarsField.width}, kMoneyFlowForm, false, false);
    if (!field) return field.failure();
    // A "#" as the offset and a "#" as the bar count each ask for one name, the offset's first.
    const Result<QString> names = names_suffix(code, kMoneyFlowNames, p.head, bars, p.names);
    if (!names) return names.failure();
    if (Status ok = head_fits(code, p.head, true); !ok) return ok.failure();
    return code_text(code) + encode_bar_head(p.head) + p.variant + *field + *names;
}

// ---- HistoryRef ----------------------------------------------------------------------------

Result<HistoryRef> decode_history_ref(QStringView token) {
    if (const Result<int> code = code_of_family(token, PayloadFamily::HistoryRef); !code) return code.failure();
    const QStringView payload = kHistoryRefField.in(token);
    // A plain position has a fixed width. One that starts with "_" runs through its first "#"
    // instead, so "_ab#Va" is cut after four characters into "_ab#" and "Va". Without a "#" the
    // whole payload becomes the position.
    qsizetype cut = kHistoryPlainPositionWidth;
    if (payload.startsWith(u'_')) {
        const qsizetype hash = payload.indexOf(u'#');
        cut = hash < 0 ? payload.size() : hash + 1;
    }
    // A payload shorter than the plain width becomes the position, with an empty variable.
    cut = qMin(cut, payload.size());
    return HistoryRef{payload.left(cut).toString(), payload.mid(cut).toString()};
}

Result<Token> encode(int code, const HistoryRef& p) {
    if (Status ok = same_family(code, PayloadFamily::HistoryRef); !ok) return ok.failure();
    if (p.position.startsWith(u'_')) {
        // The position runs to its first "#": any other would cut it there.
        if (p.position.indexOf(u'#') != p.position.size() - 1)
            return payload_fault(code, QStringLiteral("K線位置「%1」應以它唯一的「#」結尾").arg(p.position));
    } else if (p.position.size() > kHistoryPlainPositionWidth ||
               (p.position.size() < kHistoryPlainPositionWidth && !p.variable.isEmpty())) {
        return payload_fault(
            code, QStringLiteral("K線位置「%1」不是 %2 個字").arg(p.position).arg(kHistoryPlainPositionWidth));
    }
    // Nothing separates the two parts, so the checks above are what makes sure that decoding cuts
    // them at the same spot. The width limit applies to both together.
    const QString payload = p.position + p.variable;
    if (Status ok = fits(code, payload, kHistoryRefField.width, u"K線位置與變數"); !ok) return ok.failure();
    return code_text(code) + payload;
}

// ---- Recoding ------------------------------------------------------------------------------

std::optional<Result<Token>> recode_values(int code, QStringView token) {
    // There are three outcomes: no value for a family not handled here, a fault from decoding or
    // encoding, or the stored form. The decoder goes by the code inside the token, while the
    // result is written with the code passed in, so both should be the same.
    switch (payload_family(code)) {
    case PayloadFamily::Indicator: return values_recoded(code, decode_indicator(token));
    case PayloadFamily::InvestorDays: return values_recoded(code, decode_investor_days(token));
    case PayloadFamily::VariableRef: return values_recoded(code, decode_variable_ref(token));
    case PayloadFamily::RoundRef: return values_recoded(code, decode_round_ref(token));
    case PayloadFamily::VariableGroups: return values_recoded(code, decode_variable_groups(token));
    case PayloadFamily::ConcentrationLevel: return values_recoded(code, decode_concentration_level(token));
    case PayloadFamily::BarDistanceLetters: return values_recoded(code, decode_bar_distance_letters(token));
    case PayloadFamily::RangeRankRecord: return values_recoded(code, decode_range_rank_record(token));
    case PayloadFamily::SupportLineFlags: return values_recoded(code, decode_support_line_flags(token));
    case PayloadFamily::ConsolidationFields: return values_recoded(code, decode_consolidation_fields(token));
    case PayloadFamily::RevenueFigure: return values_recoded(code, decode_revenue_figure(token));
    case PayloadFamily::MoneyFlow: return values_recoded(code, decode_money_flow(token));
    case PayloadFamily::HistoryRef: return values_recoded(code, decode_history_ref(token));
    // A family added later ends up here without a compile error until it gets its own case.
    default: return std::nullopt;
    }
}

}  // namespace kavo::payload
