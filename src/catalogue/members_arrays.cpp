/*
 * Builds tokens for the ranked range condition, the array functions and the functions registered
 * after them. Each composer shows its dialog through the call, reads the answers back from the
 * shared DialogExchange, fills a payload record and passes the result of payload::encode to
 * call.encoded. Whatever a dialog needs beforehand is written to the exchange before call.show,
 * and the answers are read after it. An empty value1 after the dialog ends a composer with nullopt
 * before it builds a record. add_array_members ties the function codes to these composers or to
 * plain Word, Series and indicator entries.
 */
#include "catalogue/argument_helpers.h"
#include "catalogue/catalogue_call.h"
#include "catalogue/catalogue_members.h"
#include "common/basic_number.h"
#include "dialogs/dialog_table.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"

namespace kavo {

namespace {

using catalogue_checks::not_a_number;
using catalogue_checks::whole16;

// The array dialogs answer whole numbers; the tokens keep them by the formats "00" and "000".
// The dialogs answer whole numbers; the codec gives them their leading zeros.
using payload::range_array_text;
using payload::range_cell_text;

// An empty text gives the null QChar, because text[0] would be out of range there.
QChar first_char(const QString& text) { return text.isEmpty() ? QChar() : text[0]; }

// ---- 187: the ranked range condition --------------------------------------------------------

constexpr int kRankValueRead = 10;  // characters of a value or a count the record takes
// Used when the answered count does not read as a number.
constexpr char16_t kDefaultKeep[] = u"5";

// A comparison's value: a number or a variable as answered, anything else "0".
QString rank_value(const QString& answer) {
    // The cut comes before the trim, so leading blanks count towards the ten characters: "
    // 123456789012" is cut to "  12345678" and gives "12345678".
    const QString value = answer.left(kRankValueRead).trimmed();
    if (value.startsWith(u'V') || reads_as_number(value)) return value;
    return QStringLiteral("0");
}

// The answers are packed texts cut by position. params[1] and params[2] each hold one character of
// comparison and then its value; params[3] holds the connective, the order digit and the count, so
// "A020" gives connective "A", order "0" and count "20".
std::optional<Token> ranked_condition(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input13);
    const QString position = x.value1;
    if (position.isEmpty()) return std::nullopt;
    // These are references into the exchange, so they hold only as long as no other dialog is
    // shown; the composer shows none after this point.
    const QString& first = x.params[1];
    const QString& second = x.params[2];
    const QString& tail = x.params[3];
    payload::RangeRankRecord p;
    // Only the offset follows the answer; the period letter is fixed to that of the day.
    p.head = {first_char(offset_code_of_position(position)), first_char(letter_of_period(QStringLiteral("日")))};
    p.item = x.value2;
    p.bars = x.params[0];
    p.first_comparison = first.left(1);
    p.first_value = rank_value(first.mid(1));
    // The second comparison counts only when a value follows its first character. An operator
    // alone leaves the connective and both second fields as the record starts them.
    if (!second.mid(1).trimmed().isEmpty()) {
        p.connective = tail.left(1);
        p.second_comparison = second.left(1);
        p.second_value = rank_value(second.mid(1));
    }
    // "0" is ascending, as the token is read back.
    p.order = tail.mid(1, 1) == u"0" ? QStringLiteral("0") : QStringLiteral("1");
    // The count is cut to ten characters but not trimmed, unlike the values that pass through
    // rank_value.
    const QString keep = tail.mid(2).left(kRankValueRead);
    p.keep = reads_as_number(keep) ? keep : QString::fromUtf16(kDefaultKeep);
    return call.encoded(payload::encode(fn::RangeRank, p));
}

// ---- 190: the array loader ------------------------------------------------------------------

constexpr int kVariableSeries = 35;
// The parameter of this series and the next is held to 1 to kLongestMean bars before encoding.
constexpr int kAverageVolumeSeries = 20;
constexpr int kAveragePriceSeries = 21;
constexpr int kLongestMean = 250;  // the loader's window holds 250 bars
constexpr QChar kKindLetterBase = u'@';  // kind 1 is "A"

// value1 answers the kind, value2 the packed record and value3 the outputs. The record has no
// separators: two characters of series, three for each parameter, and the rest is the name. With
// two parameters, "07005010abc" gives series "07", parameters "005" and "010", and name "abc".
std::optional<Token> load_array(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    x.preset = call.user_variables();
    x.title = numeric_variable_list(call.captions());
    call.show(DialogId::Input53);
    if (x.value1.isEmpty()) return std::nullopt;
    const std::optional<int> kind = whole16(x.value1);
    // Kinds 1 to 13 become the letters "A" to "M" in the head. Any other answer ends without a
    // message, just as a cancel does.
    if (!kind || *kind < 1 || *kind > 13) return std::nullopt;

    const QString record = x.value2;
    payload::ArrayLoad p;
    p.head = {u'0', QChar(kKindLetterBase.unicode() + *kind)};
    p.series = record.left(2);
    // The codec's count must be known first, since it also fixes where the name starts.
    const int count = payload::array_load_parameter_count(p.series);
    // mid past the end gives an empty text, so a short record still yields the full count of
    // parameters, some of them empty or cut short.
    for (int i = 0; i < count; ++i) p.parameters << record.mid(2 + 3 * i, 3);
    p.name = record.mid(2 + 3 * count);
    // Outputs are pairs of characters, and an odd one at the end is dropped: "01023" gives "01"
    // and "02".
    for (int i = 0; i + 1 < x.value3.size(); i += 2) p.outputs << x.value3.mid(i, 2);

    // toInt gives 0 for a text that is no number, which matches none of the series tested below.
    const int series = p.series.toInt();
    if (series == kAverageVolumeSeries || series == kAveragePriceSeries) {
        // value(0) gives an empty text when there are no parameters. That reads as 0, as does a
        // text that is no number, so both are refused below.
        const int bars = p.parameters.value(0).toInt();
        // The loader's mean runs over 1 to 250 bars.
        if (bars < 1 || bars > kLongestMean)
            return call.refuse(QStringLiteral("%1的K線數必須是1到%2!!").arg(p.name).arg(kLongestMean));
    }
    // A renamed variable is stored as its letter, which the loader reads.
    if (series == kVariableSeries && !p.name.endsWith(u'#')) p.name = variable_by_letter(call.captions(), p.name);
    // The result is held so that a failure for the variable series can be refused with a message
    // on the name's length; any other failure is left to call.encoded.
    const Result<Token> token = payload::encode(fn::LoadArray, p);
    if (!token && series == kVariableSeries) return call.refuse(QStringLiteral("變數名稱太長，無法載入陣列!!"));
    return call.encoded(token);
}

// ---- 191-199: the array built-ins -----------------------------------------------------------

std::optional<Token> array_value(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input14);
    const QString answer = x.value1;
    if (answer.isEmpty()) return std::nullopt;
    // One answer carries both fields: "05V1" is split into "05" and "V1".
    return call.encoded(payload::encode(fn::ArrayValue, payload::ArrayCell{answer.left(2), answer.mid(2)}));
}

std::optional<Token> array_sort(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input15);
    if (x.value1.isEmpty()) return std::nullopt;
    // The record is filled by position and its order is not the dialog's: value4 is the array and
    // stands third, before the two parts of value3. A value3 of "120" gives '1' and "20".
    payload::ArraySortRecord p{range_cell_text(x.value1), range_cell_text(x.value2), range_array_text(x.value4), first_char(x.value3),
                               x.value3.mid(1)};
    return call.encoded(payload::encode(fn::ArraySort, p));
}

std::optional<Token> array_arithmetic(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input16);
    if (x.value1.isEmpty()) return std::nullopt;
    // params[0] is not read here; the cells start at params[1]. value2 and value3 count by their
    // first character only.
    payload::ArrayRangeOperation p{range_array_text(x.value1), range_cell_text(x.params[1]), range_cell_text(x.params[2]),
                                   first_char(x.value2), first_char(x.value3), x.params[3]};
    return call.encoded(payload::encode(fn::ArrayArithmetic, p));
}

// 194 and 196: an array and a range.
std::optional<Token> array_range(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    // Every code but ArraySum gets Input19, so another code registered with this composer would
    // show that dialog too.
    call.show(m.code == fn::ArraySum ? DialogId::Input17 : DialogId::Input19);
    if (x.value1.isEmpty()) return std::nullopt;
    return call.encoded(
        payload::encode(m.code, payload::ArrayRange{range_array_text(x.value1), range_cell_text(x.value2), range_cell_text(x.value3)}));
}

std::optional<Token> array_shift(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input18);
    if (x.value1.isEmpty()) return std::nullopt;
    // value4 goes in as answered, while the array and the cell are first put into their written
    // form.
    payload::ArrayShiftRecord p{range_array_text(x.value1), first_char(x.value2), range_cell_text(x.value3), x.value4};
    return call.encoded(payload::encode(fn::ArrayShift, p));
}

std::optional<Token> array_fill(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input20);
    if (x.value1.isEmpty()) return std::nullopt;
    payload::ArrayRangeValue p{range_array_text(x.value1), range_cell_text(x.value2), range_cell_text(x.value3), x.value4};
    return call.encoded(payload::encode(fn::ArrayFill, p));
}

// 198 and 199: the codec pads each result on the right.
std::optional<Token> array_pair(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    // This flag picks the dialog and, further down, the list of fields. The two choices must
    // agree, because each dialog fills its own set of params.
    const bool cross = m.code == fn::ArrayCross;
    call.show(cross ? DialogId::Input21 : DialogId::Input22);
    if (x.value1.isEmpty()) return std::nullopt;
    payload::ArrayPairFields p{range_array_text(x.value1), range_array_text(x.value2), {}};
    // The cross takes four fields, the divergence six; the order here is the order in the record.
    if (cross) p.fields = {x.params[0], x.params[1], x.params[2], x.params[3]};
    // The step is the dialog's own field; the no-divergence result comes before it.
    else p.fields = {x.params[0], x.params[1], x.params[2], x.params[3], x.value3, x.params[4]};
    return call.encoded(payload::encode(m.code, p));
}

// ---- 200-209 --------------------------------------------------------------------------------

std::optional<Token> turning_points(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input23);
    if (x.value1.isEmpty()) return std::nullopt;
    // Only an empty first array is a cancel. An empty second one becomes "0" before
    // range_array_text formats it.
    payload::ArrayPoints p{range_array_text(x.value1), range_array_text(x.value2.isEmpty() ? QStringLiteral("0") : x.value2),
                           range_cell_text(x.params[0]), range_cell_text(x.params[1]), range_cell_text(x.params[2])};
    return call.encoded(payload::encode(fn::ArrayTurningPoints, p));
}

std::optional<Token> support_lines(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input24);
    if (x.value1.isEmpty()) return std::nullopt;
    payload::SupportLineFlags p;
    // Any answer other than "1" gives 'B'.
    p.head = {u'0', x.value1 == u"1" ? u'A' : u'B'};
    // The record's size drives the loop, so params must hold at least as many entries as there are
    // flags. An empty one becomes the null QChar.
    for (size_t i = 0; i < p.flags.size(); ++i) p.flags[i] = first_char(x.params[i]);
    return call.encoded(payload::encode(fn::SupportPressure, p));
}

std::optional<Token> consolidation(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input25);
    if (x.value1.isEmpty()) return std::nullopt;
    const QString letter = letter_of_period(x.value3);
    // This test must come before the record, which takes letter[0] and so needs a letter to be
    // there.
    if (letter.isEmpty()) return call.refuse(QStringLiteral("%1沒有K線週期，不能用於盤整區塊!!").arg(x.value3));
    payload::ConsolidationFields p;
    p.head = {u'0', letter[0]};
    p.cells = {range_cell_text(x.value1), range_cell_text(x.value2), range_cell_text(x.value4)};
    return call.encoded(payload::encode(fn::ConsolidationBoxes, p));
}

std::optional<Token> revenue(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input26);
    if (x.value1.isEmpty()) return std::nullopt;
    // The period is fixed to the month; the answer supplies only the offset and, in value2, the
    // figure.
    payload::RevenueFigure p{{first_char(offset_code_of_position(x.value1)), first_char(letter_of_period(QStringLiteral("月")))}, x.value2};
    return call.encoded(payload::encode(fn::MonthlyRevenue, p));
}

// Shared by money_flow and the two average indicators registered below, whose message names the
// same number.
constexpr int kMostFlowBars = 240;

// value1 works both ways: it takes the user variables into the dialog and brings the position
// back. The bars may be a number up to 240, a name ending in "#" or a variable starting with "V";
// any other text is refused.
std::optional<Token> money_flow(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    x.value1 = call.user_variables();
    call.show(DialogId::Input28);
    const QString position = x.value1;
    if (position.isEmpty()) return std::nullopt;
    const QString bars = x.params[1];
    payload::MoneyFlow p;
    p.head = {first_char(offset_code_of_position(position)), first_char(letter_of_period(x.value2))};
    p.variant = first_char(x.params[0]);
    QStringList names;
    // The position's name goes in before the bars' name, and the list keeps that order. The last
    // character is cut off, so "abc#" leaves "abc".
    if (p.head.offset == u'#') names << position.chopped(1);
    if (bars.isEmpty()) return std::nullopt;
    if (reads_as_number(bars)) {
        const std::optional<int> n = whole16(bars);
        // A text that reads as a number but is not one whole16 accepts gets the same message as
        // one above the limit.
        if (!n || *n > kMostFlowBars) return call.refuse(QStringLiteral("K線數不可大於240!!"));
        // Written from the parsed number, not the typed text, so a value parsed as 20 goes in as
        // "20" whatever zeros stood before it.
        p.bars = QString::number(*n);
    } else if (bars.endsWith(u'#')) {
        // The field keeps the mark alone and the name moves to the list: "len#" gives "#" here and
        // "len" in names.
        p.bars = QStringLiteral("#");
        names << bars.chopped(1);
    } else if (bars.startsWith(u'V')) {
        p.bars = bars;
    } else {
        return call.refuse(not_a_number(bars));
    }
    // With no names, the record's field stays as it starts.
    if (!names.isEmpty()) p.names = names;
    return call.encoded(payload::encode(fn::Mfi, p));
}

using C = Composer;

CatalogueMember composed(int code, ComposeFn compose) { return composed_member(code, compose); }

}  // namespace

// array_range and array_pair are each registered under two codes and tell them apart by m.code, so
// the code given here also decides which dialog appears.
void add_array_members(std::vector<CatalogueMember>& t) {
    t.push_back(composed(fn::RangeRank, ranked_condition));
    t.push_back({fn::Rnd, C::Word});
    t.push_back(composed(fn::LoadArray, load_array));
    t.push_back(composed(fn::ArrayValue, array_value));
    t.push_back(composed(fn::ArraySort, array_sort));
    t.push_back(composed(fn::ArrayArithmetic, array_arithmetic));
    t.push_back(composed(fn::ArraySum, array_range));
    t.push_back(composed(fn::ArrayShift, array_shift));
    t.push_back(composed(fn::ArrayRank, array_range));
    t.push_back(composed(fn::ArrayFill, array_fill));
    t.push_back(composed(fn::ArrayCross, array_pair));
    t.push_back(composed(fn::ArrayDivergence, array_pair));

    t.push_back(composed(fn::ArrayTurningPoints, turning_points));
    t.push_back(composed(fn::SupportPressure, support_lines));
    t.push_back(composed(fn::ConsolidationBoxes, consolidation));
    t.push_back({fn::ShareCapital, C::Word});
    t.push_back(composed(fn::MonthlyRevenue, revenue));
    // The series dialog offers no names: these tokens carry none.
    t.push_back({fn::TradeCount, C::Series, u'm'});
    t.push_back({fn::MarginUsage, C::Series, u'd'});
    // The two indicators differ only in code and title, so one call serves both.
    for (const auto& [code, title] : {std::pair{fn::AverageTrend, u"均線趨勢"}, std::pair{fn::AverageSlope, u"均線斜度"}}) {
        t.push_back(indicator_member(code, u'a', title, u"10K線數", kMostFlowBars, u"K線數不可大於240!!", true, true));
    }
    t.push_back(composed(fn::Mfi, money_flow));
}

}  // namespace kavo
