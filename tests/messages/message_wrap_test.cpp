// The message lines of the message window (a width in characters) and of the main window's panel
// (38 columns, a character of two bytes in Big5 counting two).
#include "messages/message_wrap.h"

#include "support/qt_printers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

using namespace kavo;

namespace message_wrap_test {

// Checks two ways of cutting a message into lines, both fed with records from one helper that
// fills in fixed keys. The window's lines put the number, the time and the first piece on one line
// and set later pieces in by eight blanks; the panel's put the header alone on the first line and
// every piece below it behind six. The window counts characters and the panel counts Big5 columns.
MessageRecord wrap_message(const QString& text, int seq = 7, const QString& tme = u("0930")) {
    return {u("A1"), u("p"), u("20260313"), int16_t(seq), tme, text};
}

QStringList wrap_pieces(const QStringList& lines, int indent) {
    QStringList out;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].startsWith(QString(indent, u' '))) << lines[i].toStdString();
        out << lines[i].mid(indent);
    }
    return out;
}

TEST(MessageWindowLines, WidthFiftyCutsIntoPiecesOfFifty) {
    const QString fifty(50, u'a');
    // A text that fills the width exactly gives one line and no empty one after it, unlike the
    // panel's wrap.
    EXPECT_EQ(message_window_lines(wrap_message(fifty), 50), QStringList{u("#7  0930  ") + fifty});

    const QString text = QString(50, u'x') + QString(50, u'y') + QString(20, u'z');
    const QStringList lines = message_window_lines(wrap_message(text, 12, u("10:05")), 50);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], u("#12  10:05  ") + QString(50, u'x'));
    EXPECT_EQ(wrap_pieces(lines, 8), (QStringList{QString(50, u'y'), QString(20, u'z')}));

    EXPECT_EQ(message_window_lines(wrap_message(QString(51, u'b')), 50).size(), 2);
    // An empty text still gives its header line, with the two blanks that end it.
    EXPECT_EQ(message_window_lines(wrap_message(QString()), 50), QStringList{u("#7  0930  ")});
}

TEST(MessageWindowLines, ChineseCharactersCountOne) {
    const QString text = QString(20, QChar(0x6F32)) + QString(5, QChar(0x505C));
    // 25 characters at width 20 make 20 and 5; counted as two columns each they would be cut after
    // ten.
    const QStringList lines = message_window_lines(wrap_message(text), 20);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], u("#7  0930  ") + QString(20, QChar(0x6F32)));
    EXPECT_EQ(lines[1], u("        ") + QString(5, QChar(0x505C)));
}

TEST(MessageWindowLines, NegativeSeqShownAsStored) {
    EXPECT_EQ(message_window_lines(wrap_message(u("x"), -5), 20), QStringList{u("#-5  0930  x")});
}

struct PanelCase {
    const char* name;
    QString text;
    QStringList pieces;  // the lines after the header, without their six blanks
};

class MessagePanelLinesTest : public ::testing::TestWithParam<PanelCase> {};

TEST_P(MessagePanelLinesTest, ThirtyEightColumns) {
    const PanelCase& c = GetParam();
    const QStringList lines = message_panel_lines(wrap_message(c.text), CodePage::big5());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], u("#7  0930"));
    EXPECT_EQ(wrap_pieces(lines, 6), c.pieces);
}

const QChar kWide(0x8A0A);  // 訊, two bytes in Big5

// The panel cuts once a piece has reached 38 columns, even at the end of the text, so exactly 38
// letters leave an empty last piece. A wide character after 37 letters is not moved down: the
// piece grows to 39 columns.
INSTANTIATE_TEST_SUITE_P(
    Texts, MessagePanelLinesTest,
    ::testing::Values(
        PanelCase{"FortySingle", QString(40, u'a'), {QString(38, u'a'), QString(2, u'a')}},
        PanelCase{"TwentyDouble", QString(20, kWide), {QString(19, kWide), QString(1, kWide)}},
        PanelCase{"DoubleAtColumnThirtyEight", QString(37, u'a') + kWide, {QString(37, u'a') + kWide, QString()}},
        PanelCase{"ExactlyThirtyEight", QString(38, u'a'), {QString(38, u'a'), QString()}},
        PanelCase{"Empty", QString(), {QString()}},
        PanelCase{"Mixed", QString(36, u'a') + kWide + u'b', {QString(36, u'a') + kWide, u("b")}},
        // A character Big5 lacks would show as one "?": one column.
        PanelCase{"OutsideTheCodePage", QString(37, u'a') + QChar(0x00E9) + u'c', {QString(37, u'a') + QChar(0x00E9), u("c")}}),
    [](const ::testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

TEST(CodePageColumns, TwoBytesCountTwo) {
    EXPECT_EQ(code_page_columns(U'a', CodePage::big5()), 1);
    EXPECT_EQ(code_page_columns(U'\u8A0A', CodePage::big5()), 2);
    EXPECT_EQ(code_page_columns(U'\uFF01', CodePage::big5()), 2);  // a full-width "!"
    // Big5 has no such character, so it counts as the one column of its replacement.
    EXPECT_EQ(code_page_columns(U'\U0001F600', CodePage::big5()), 1);
}

}  // namespace message_wrap_test
