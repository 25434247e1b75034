/*
 * Holds the state of the loader dialog and turns it into the three values the caller reads. load
 * sets the opening state and then lets the kept entries replace it, the choose and type methods
 * change it while refusing what is disabled or out of range, and ok checks the parameters and
 * writes the block. The series table drives all of this: it gives each series its parameters,
 * output labels and whether it is offered at first. load must run before the other state methods.
 */
#include "dialogs/load_array_model.h"

#include "common/basic_number.h"
#include "dialogs/dialog_encodings.h"
#include "strategy/program/periods.h"

#include <cmath>

namespace kavo {

namespace {

constexpr char16_t kOneOutput[] = u"資料輸出至";
constexpr int kWidestParameter = 999;  // the token gives each parameter three digits

}  // namespace

// Built once, on the first call. A series' position is the number ok writes into the record, so
// the order is part of the format: KD is 22 and 變數, the last, is 35.
const std::array<LoadArrayModel::Series, LoadArrayModel::kSeries>& LoadArrayModel::series() {
    static const std::array<Series, kSeries> table = [] {
        const std::vector<const char16_t*> one = {kOneOutput};
        auto plain = [&](const char16_t* caption, bool offered) { return Series{caption, {}, one, offered}; };
        auto with = [&](const char16_t* caption, const char16_t* label, const char16_t* start, bool offered = true) {
            return Series{caption, {{label, start}}, one, offered};
        };
        return std::array<Series, kSeries>{
            plain(u"開盤價", true), plain(u"最高價", true), plain(u"最低價", true), plain(u"收盤價", true),
            plain(u"成交量", true), plain(u"內盤量", false), plain(u"外盤量", false), plain(u"融資餘額", false),
            plain(u"融券餘額", false), plain(u"當沖量", false), plain(u"外資買賣超", false), plain(u"投信買賣超", false),
            plain(u"自營商買賣超", false), plain(u"三大法人買賣超", false), plain(u"外資持股", false),
            plain(u"外資持股比", false), plain(u"外資買賣相抵", false), plain(u"投信買賣相抵", false),
            plain(u"自營商買賣相抵", false), plain(u"三大法人買賣相抵", false),
            with(u"均量", u"K線數", u"10"), with(u"均價", u"K線數", u"20"),
            Series{u"KD", {{u"參數", u"9"}}, {u"K值輸出至", u"D值輸出至", u"J值輸出至"}, true},
            Series{u"MACD", {{u"MACD", u"10"}, {u"快速線", u"10"}, {u"慢速線", u"20"}}, {u"DIF輸出至", u"Macd輸出至"}, true},
            Series{u"MTM", {{u"mtm", u"15"}, {u"avg", u"10"}}, {u"MTM輸出至", u"avg輸出至"}, true},
            with(u"RSI", u"參數", u"10"), with(u"wRSI", u"參數", u"10"), with(u"PSY", u"參數", u"10"),
            with(u"BIAS", u"參數", u"10"),
            Series{u"DMI", {{u"參數", u"10"}}, {u"+DI輸出至", u"-DI輸出至", u"ADX輸出至"}, true},
            with(u"CCI", u"參數", u"10"), with(u"進出貨指標", u"參數", u"10", false), with(u"威廉指標", u"參數", u"10"),
            Series{u"保歷加通道", {{u"參數", u"10"}}, {u"上限輸出至", u"下限輸出至"}, true},
            plain(u"大單買賣超", false), plain(u"變數", true)};
    }();
    return table;
}

const QStringList& LoadArrayModel::kind_texts() {
    static const QStringList texts = period_texts(kPeriods, &Period::long_text);
    return texts;
}

// Offers the minute periods only, whereas kind_texts covers all of kPeriods.
QStringList LoadArrayModel::kind_list() { return period_texts(kMinutePeriods, &Period::long_text); }

// The extra first entry makes index 0 mean no output and index n the n-th array, so ok can write
// the index as it is.
QStringList LoadArrayModel::output_items() { return QStringList{QStringLiteral("不輸出")} + array_items(); }

void LoadArrayModel::load(DialogExchange& block) {
    block.value1.clear();
    block.value2.clear();
    block.value3.clear();
    series_ = 0;
    for (int i = 0; i < kSeries; ++i) {
        const Series& s = series()[size_t(i)];
        enabled_[size_t(i)] = s.offered;
        for (int k = 0; k < kMaxParameters; ++k) {
            // Parameters a series does not have are set empty; KD gets 9 in the first place and
            // nothing in the others.
            parameters_[size_t(i)][size_t(k)] = k < int(s.parameters.size()) ? QString::fromUtf16(s.parameters[size_t(k)].start) : QString();
        }
    }
    kind_ = kind_list().front();
    kind_enabled_ = true;
    outputs_ = {1, 2, 3};
    shown_ = {true, false, false};
    labels_ = {QString::fromUtf16(kOneOutput), QString(), QString()};
    variables_ = split_list(block.title, kNameListSeparator);
    if (!block.preset.isEmpty()) {
        for (const QString& name : split_list(block.preset, kDeclaredListSeparator)) variables_ << marked_declared(name);
    }
    // Va renamed: the list opens on its first entry.
    variable_ = std::max(0, int(variables_.indexOf(QStringLiteral("Va"))));
    // Runs last so that kept entries override the defaults above. The arguments must match those
    // of keep_entries in ok, in the same order.
    reopen_entries(block, id(), series_, enabled_, parameters_, kind_, kind_enabled_, outputs_, shown_, labels_, variable_);
}

bool LoadArrayModel::choose_series(int i) {
    if (i < 0 || i >= kSeries || !enabled_[size_t(i)]) return false;
    series_ = i;
    const Series& s = series()[size_t(i)];
    const int outputs = int(s.outputs.size());
    // The first output is always shown; MACD with two outputs shows two, and KD with three shows
    // all.
    shown_ = {true, outputs > 1, outputs > 2};
    // A hidden label keeps its caption.
    for (int k = 0; k < outputs; ++k) labels_[size_t(k)] = QString::fromUtf16(s.outputs[size_t(k)]);
    // Once the variable series has been chosen the kind stays as it was.
    if (i == kVariableSeries) kind_enabled_ = false;
    return true;
}

bool LoadArrayModel::choose_kind(const QString& item) {
    if (!kind_enabled_ || !kind_list().contains(item)) return false;
    kind_ = item;
    // A short kind text would offer the series of day data; no entry of the list is one.
    for (int i = 0; i < kSeries; ++i) {
        if (!series()[size_t(i)].offered) enabled_[size_t(i)] = item.size() <= 2;
    }
    return true;
}

void LoadArrayModel::type_kind(const QString& text) {
    // Typed text is not checked here and leaves the enabled series alone; ok looks it up when the
    // dialog closes.
    if (kind_enabled_) kind_ = text;
}

void LoadArrayModel::type_parameter(int i, int k, const QString& text) {
    if (i < 0 || i >= kSeries || k < 0 || k >= int(series()[size_t(i)].parameters.size()) || !enabled_[size_t(i)]) return;
    parameters_[size_t(i)][size_t(k)] = text;
}

bool LoadArrayModel::choose_output(int output, int index) {
    if (output < 0 || output >= kOutputs || !shown_[size_t(output)] || index < 0 || index >= output_items().size()) return false;
    outputs_[size_t(output)] = index;
    return true;
}

bool LoadArrayModel::choose_variable(const QString& item) {
    const int at = int(variables_.indexOf(item));
    if (at < 0) return false;
    variable_ = at;
    return true;
}

bool LoadArrayModel::ok(DialogExchange& block, Notifier& notifier) {
    // Both refusals return before the block is written, so a failed OK leaves its values as they
    // were.
    if (!enabled_[size_t(series_)]) {
        notifier.message(QString::fromUtf16(kNoSeriesMessage));
        return false;
    }
    const Series& s = series()[size_t(series_)];
    // The record is two digits of series, three digits for each parameter, then a name. KD with 9
    // gives 22009KD, and its opening outputs give 010203.
    QString record = QStringLiteral("%1").arg(series_, 2, 10, QLatin1Char('0'));
    for (int k = 0; k < int(s.parameters.size()); ++k) {
        const std::optional<double> v = read_number(parameters_[size_t(series_)][size_t(k)]);
        const std::optional<int32_t> whole = v ? to_int32(*v) : std::nullopt;
        // Three digits or none: a wider number would shift the name the caller reads after them.
        if (!whole || std::abs(int64_t(*whole)) > kWidestParameter) {
            notifier.message(QString::fromUtf16(kBadParameterMessage));
            return false;
        }
        record += QStringLiteral("%1").arg(std::abs(*whole), 3, 10, QLatin1Char('0'));
    }
    // The variable series carries the chosen variable's name instead of its caption, for example
    // 35Va.
    record += series_ == kVariableSeries ? variables_.value(variable_) : QString::fromUtf16(s.caption);
    QString arrays;
    for (int k = 0; k < int(s.outputs.size()); ++k) arrays += QStringLiteral("%1").arg(outputs_[size_t(k)], 2, 10, QLatin1Char('0'));
    const Period* kind = period_with_text(&Period::long_text, kind_);
    const int window = kind ? kind->window : 0;
    block.value2 = record;
    block.value3 = arrays;
    // A kind none of the thirteen closes the dialog as a Cancel.
    block.value1 = window > 0 ? QString::number(window) : QString();
    keep_entries(block, id(), series_, enabled_, parameters_, kind_, kind_enabled_, outputs_, shown_, labels_, variable_);
    return true;
}

}  // namespace kavo
