#pragma once
// The indicators a pane under the chart shows, numbered 0 to 13, and what every part of the program
// knows of each: its captions, its parameters' row in the settings, the parameter panel's look
// and how the system-indicator statement chooses and shows it. Header only, so that a library
// reading it need not link the chart.

#include <array>
#include <cstddef>

namespace kavo {

enum PaneIndicatorId : int {
    kPaneVolume = 0,
    kPaneKd = 1,
    kPaneMacd = 2,
    kPaneRsi = 3,
    kPaneWrsi = 4,
    kPaneWr = 5,
    kPaneBias = 6,
    kPaneMtm = 7,
    kPaneObv = 8,
    kPanePsy = 9,
    kPaneDmi = 10,
    kPaneVk = 11,
    kPaneCci = 12,
    kPaneProgram = 13,
};

// The pane indicator that shows the strategy's own figures, by the name the strategy side uses.
inline constexpr int kProgramIndicator = kPaneProgram;

inline constexpr int kPaneCount = 3;
// n, m, s of a pane; the panes keep them as 16-bit whole numbers.
inline constexpr int kPaneParameterCount = 3;

struct PaneIndicator {
    PaneIndicatorId id;
    const char16_t* label;    // over the pane: "ＫＤ"
    const char16_t* caption;  // the chooser's button, the parameter panel's title, the statement's item: "KD"
    const char* stem;         // key stem of the parameter row "<stem><pane>", nullptr when none
    const char* default_row;  // default of the parameter row
    // One parameter is kept in the row as a number read whole; two or three as fields of three digits.
    int parameter_count;
    std::array<const char16_t*, kPaneParameterCount> parameter_captions;  // the panel's boxes; nullptr: hidden
    const char16_t* parameter_word;  // before a parameter's number in the statement's text: "參數1", "指標1"
    bool system_indicator;           // the system-indicator statement may choose it

    constexpr bool three_digit_fields() const { return parameter_count > 1; }
};

inline constexpr std::array<PaneIndicator, 14> kPaneIndicators = {{
    {kPaneVolume, u"成交量", u"成交量", "qty", "10", 1, {u"均量線"}, u"參數", true},
    {kPaneKd, u"ＫＤ", u"KD", "kd", "9", 1, {u"參數"}, u"參數", true},
    {kPaneMacd, u"ＭＡＣＤ", u"MACD", "macd", "006006009", 3, {u"MACD", u"快速線", u"慢速線"}, u"參數", true},
    {kPaneRsi, u"ＲＳＩ", u"RSI", "rsin", "009015", 2, {u"指標1", u"指標2"}, u"指標", true},
    {kPaneWrsi, u"ｗＲＳＩ", u"wRSI", "wrsin", "009015", 2, {u"指標1", u"指標2"}, u"指標", true},
    {kPaneWr, u"Ｗ％Ｒ", u"W%R", "wr", "9", 1, {u"參數"}, u"參數", true},
    {kPaneBias, u"ＢＩＡＳ", u"BIAS", "bias", "9", 1, {u"參數"}, u"參數", true},
    {kPaneMtm, u"ＭＴＭ", u"MTM", "mtm", "015010", 2, {u"MTM", u"均線"}, u"參數", true},
    {kPaneObv, u"ＯＢＶ", u"OBV", nullptr, nullptr, 0, {}, u"參數", true},
    {kPanePsy, u"ＰＳＹ", u"PSY", "psy", "10", 1, {u"參數"}, u"參數", true},
    {kPaneDmi, u"ＤＭＩ", u"DMI", "dmi", "15", 1, {u"參數"}, u"參數", true},
    {kPaneVk, u"ＶＫ", u"VK", "vk", "9", 1, {u"參數"}, u"參數", true},
    {kPaneCci, u"ＣＣＩ", u"CCI", "cci", "9", 1, {u"參數"}, u"參數", true},
    // The program chooses its own with a statement of its own.
    {kPaneProgram, u"程式", u"程式", nullptr, nullptr, 0, {}, u"參數", false},
}};

inline constexpr int kPaneIndicatorCount = int(kPaneIndicators.size());

// nullptr for an indicator outside 0 to 13.
constexpr const PaneIndicator* pane_indicator_info(int indicator) {
    return indicator >= 0 && indicator < kPaneIndicatorCount ? &kPaneIndicators[size_t(indicator)] : nullptr;
}

// nullptr for an indicator the system-indicator statement may not choose.
constexpr const PaneIndicator* system_indicator_info(int indicator) {
    const PaneIndicator* info = pane_indicator_info(indicator);
    return info && info->system_indicator ? info : nullptr;
}

namespace pane_indicators_detail {

using ItemText = std::array<char16_t, 16>;

// "<id>.<caption>", as fn::SystemIndicator's indicator holds it.
constexpr ItemText item_text(const PaneIndicator& indicator) {
    ItemText text{};
    size_t at = 0;
    if (indicator.id >= 10) text[at++] = char16_t(u'0' + indicator.id / 10);
    text[at++] = char16_t(u'0' + indicator.id % 10);
    text[at++] = u'.';
    for (const char16_t* c = indicator.caption; *c; ++c) text[at++] = *c;
    return text;
}

inline constexpr auto kItemTexts = [] {
    std::array<ItemText, kPaneIndicators.size()> texts{};
    for (const PaneIndicator& indicator : kPaneIndicators) texts[size_t(indicator.id)] = item_text(indicator);
    return texts;
}();

constexpr bool rows_agree() {
    for (size_t id = 0; id < kPaneIndicators.size(); ++id) {
        const PaneIndicator& indicator = kPaneIndicators[id];
        if (indicator.id != int(id)) return false;
        if ((indicator.stem == nullptr) != (indicator.parameter_count == 0)) return false;
        if ((indicator.stem == nullptr) != (indicator.default_row == nullptr)) return false;
        for (int k = 0; k < kPaneParameterCount; ++k) {
            if ((indicator.parameter_captions[size_t(k)] != nullptr) != (k < indicator.parameter_count)) return false;
        }
    }
    return true;
}
static_assert(rows_agree(), "a row's id is its place; its row, parameters and boxes go together");

}  // namespace pane_indicators_detail

// The item of the system-indicator dialog's list and of the statement's token: "1.KD", "10.DMI";
// nullptr for an indicator the statement may not choose.
constexpr const char16_t* system_indicator_item(int indicator) {
    return system_indicator_info(indicator) ? pane_indicators_detail::kItemTexts[size_t(indicator)].data() : nullptr;
}

}  // namespace kavo
