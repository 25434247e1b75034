// The table of pane indicators and its look-ups by id.

#include "chart/pane_indicators.h"

#include <QString>
#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

QString text_of(const char16_t* text) { return text ? QString::fromUtf16(text) : QStringLiteral("(none)"); }

TEST(PaneIndicators, LookUpsById) {
    struct Case {
        int indicator;
        const char16_t* label;    // nullptr: no indicator
        const char16_t* item;     // nullptr: the statement may not choose it
    };
    const Case cases[] = {
        {-1, nullptr, nullptr},
        {kPaneVolume, u"成交量", u"0.成交量"},
        {kPaneKd, u"ＫＤ", u"1.KD"},
        {kPaneWr, u"Ｗ％Ｒ", u"5.W%R"},
        {kPaneObv, u"ＯＢＶ", u"8.OBV"},
        {kPanePsy, u"ＰＳＹ", u"9.PSY"},
        {kPaneDmi, u"ＤＭＩ", u"10.DMI"},  // two digits before the "."
        {kPaneCci, u"ＣＣＩ", u"12.CCI"},
        {kPaneProgram, u"程式", nullptr},  // the program's own: chosen by a statement of its own
        {14, nullptr, nullptr},
        {99, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indicator);
        const PaneIndicator* info = pane_indicator_info(c.indicator);
        ASSERT_EQ(info != nullptr, c.label != nullptr);
        if (info) {
            EXPECT_EQ(info->id, c.indicator);
            EXPECT_EQ(text_of(info->label), text_of(c.label));
        }
        EXPECT_EQ(system_indicator_info(c.indicator) != nullptr, c.item != nullptr);
        EXPECT_EQ(text_of(system_indicator_item(c.indicator)), text_of(c.item));
    }
    static_assert(system_indicator_item(kPaneMacd)[0] == u'2', "the items are there at compile time");
}

// The rows, the panel and the statement's text all follow the number of parameters.
TEST(PaneIndicators, ParametersOfEachIndicator) {
    struct Case {
        int indicator;
        int count;
        bool three_digit_fields;
        const char16_t* word;
    };
    const Case cases[] = {
        {kPaneVolume, 1, false, u"參數"}, {kPaneKd, 1, false, u"參數"},  {kPaneMacd, 3, true, u"參數"},
        {kPaneRsi, 2, true, u"指標"},     {kPaneWrsi, 2, true, u"指標"},  {kPaneWr, 1, false, u"參數"},
        {kPaneBias, 1, false, u"參數"},   {kPaneMtm, 2, true, u"參數"},   {kPaneObv, 0, false, u"參數"},
        {kPanePsy, 1, false, u"參數"},    {kPaneDmi, 1, false, u"參數"},  {kPaneVk, 1, false, u"參數"},
        {kPaneCci, 1, false, u"參數"},    {kPaneProgram, 0, false, u"參數"},
    };
    ASSERT_EQ(std::size(cases), kPaneIndicators.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indicator);
        const PaneIndicator& info = *pane_indicator_info(c.indicator);
        EXPECT_EQ(info.parameter_count, c.count);
        EXPECT_EQ(info.three_digit_fields(), c.three_digit_fields);
        EXPECT_EQ(text_of(info.parameter_word), text_of(c.word));
    }
}

}  // namespace
}  // namespace kavo::testing
