// The Max and Min dialog and the indicator dialog, whose layouts are their own.
#include "dialogs/dialog_model.h"

#include "support/recording_notifier.h"
#include "support/utf8.h"
#include "support/scripted_dialog_host.h"

#include <gtest/gtest.h>

using namespace kavo;

namespace {

// Builds the 26 fixed names, "Va|Vb" up to "Vz", in the form the preset carries them.
QString numeric_names() {
    QStringList names;
    for (char16_t c = u'a'; c <= u'z'; ++c) names << QStringLiteral("V") + QChar(c);
    return names.join(u'|');
}

// A count of 0 gives an empty text, that is, no declared names; 2 gives "N1/N2".
QString declared(int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i) names << QStringLiteral("N%1").arg(i);
    return names.join(u'/');
}

// Boxes come in columns of 13, with three columns at least and seven at most, and the width is
// 1950 for each column after the first. With 14 declared names there are 40 entries, which need
// four columns: 52 boxes and a width of 5850.
TEST(MaxMinDialog, WidthFollowsTheEntries) {
    struct Case {
        int declared;
        int width;
        int visible;
    };
    const Case cases[] = {{0, 3900, 39}, {13, 3900, 39}, {14, 5850, 52}, {26, 5850, 52}, {27, 7800, 65},
                          {40, 9750, 78}, {53, 11700, 91}, {65, 11700, 91}, {80, 11700, 91}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        DialogExchange block;
        block.preset = numeric_names();
        block.value1 = declared(c.declared);
        MaxMinModel model;
        model.load(block);
        EXPECT_EQ(model.width(), c.width);
        int visible = 0;
        for (const MaxMinModel::Box& box : model.boxes()) visible += box.visible;
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(model.entry_count(), std::min(26 + c.declared, 91)) << "names past the 91st box are not offered";
    }
}

// The answer has two characters for each ticked box. A fixed name gives its index, so boxes 0, 12
// and 25 read "001225". A declared name gives "##" and is spelled out in params[1] with a closing
// "#", so boxes 1, 26 and 27 read "01####" and "N1#N2#".
TEST(MaxMinDialog, BoxesAndAnswers) {
    DialogExchange block;
    block.title = "Max變數名稱";
    block.preset = numeric_names();
    // Filled beforehand so that the check after load proves load empties it.
    block.params[1] = "old";
    MaxMinModel model;
    model.load(block);
    EXPECT_EQ(model.heading(), "Max變數名稱");
    EXPECT_TRUE(block.params[1].isEmpty());
    EXPECT_TRUE(model.boxes()[25].enabled);
    EXPECT_TRUE(model.boxes()[26].visible);
    EXPECT_FALSE(model.boxes()[26].enabled) << "the empty third column stays disabled";
    EXPECT_TRUE(model.boxes()[26].caption.isEmpty());
    RecordingNotifier notes;
    for (int k : {0, 12, 25}) model.tick(k, true);
    model.ok(block, notes);
    EXPECT_EQ(block.value1, "001225");
    EXPECT_EQ(block.params[1], "");

    // value1 brings the declared names in and takes the answer out, so it must be set again before
    // every load.
    block.value1 = "N1/N2";
    model.load(block);
    for (int k : {1, 26, 27}) model.tick(k, true);
    model.ok(block, notes);
    EXPECT_EQ(block.value1, "01####");
    EXPECT_EQ(block.params[1], "N1#N2#");

    block.value1.clear();
    model.load(block);
    model.tick(30, true);  // disabled: no entry
    model.ok(block, notes);
    EXPECT_TRUE(block.value1.isEmpty()) << "nothing ticked reads as cancelled";
    EXPECT_TRUE(notes.messages.isEmpty());
}

// The preset's first character picks the list of kinds, and load strips it from the block. Case
// matters: "d" leaves one kind, "D" all ten. After it come up to four pieces, eight characters
// apart in these rows, each a two-digit number and a label; "09KD" shows 9 beside KD. A row
// without a label is disabled.
TEST(IndicatorDialog, PresetSlots) {
    struct Case {
        const char* preset;
        QStringList labels;
        QStringList texts;
        QString first_kind;
        int kinds;
        QString preset_after;
    };
    const Case cases[] = {
        {"a09KD", {"KD", "", "", ""}, {"9", "", "", ""}, "5分", 10, "09KD"},
        {"d80K線數", {"K線數", "", "", ""}, {"80", "", "", ""}, "日", 1, "80K線數"},
        {"m10K線數", {"K線數", "", "", ""}, {"10", "", "", ""}, "日", 3, "10K線數"},
        {"D10K線數", {"K線數", "", "", ""}, {"10", "", "", ""}, "5分", 10, "10K線數"},
        {"a06MACD  06快速線   09慢速線   80K線數", {"MACD", "快速線", "慢速線", "K線數"}, {"6", "6", "9", "80"}, "5分", 10,
         "06MACD  06快速線   09慢速線   80K線數"},
        {"a10快速線   20慢速線", {"快速線", "慢速線", "", ""}, {"10", "20", "", ""}, "5分", 10, "10快速線   20慢速線"},
        {"", {"", "", "", ""}, {"", "", "", ""}, "5分", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        DialogExchange block;
        block.preset = QString::fromUtf8(c.preset);
        IndicatorModel model;
        model.load(block);
        for (int i = 0; i < IndicatorModel::kRows; ++i) {
            EXPECT_EQ(model.rows()[size_t(i)].label, c.labels[i]);
            EXPECT_EQ(model.rows()[size_t(i)].text, c.texts[i]);
            EXPECT_EQ(model.rows()[size_t(i)].enabled, !c.labels[i].isEmpty());
        }
        EXPECT_EQ(model.kinds().size(), c.kinds);
        EXPECT_EQ(model.kind(), c.first_kind);
        EXPECT_EQ(block.preset, c.preset_after);
    }
    // Past character 51 nothing is read.
    DialogExchange block;
    // The text has 55 characters. Of the 51 that are read, the first is the stripped marker, which
    // leaves 50.
    block.preset = "a" + QString(50, u'x') + "tail";
    IndicatorModel model;
    model.load(block);
    EXPECT_EQ(block.preset.size(), 50);
}

TEST(IndicatorDialog, AnswersMarksAndCancel) {
    RecordingNotifier notes;
    DialogExchange block;
    block.preset = "a09KD";
    block.params.fill("old");
    IndicatorModel model;
    model.load(block);
    model.ok(block, notes);
    EXPECT_EQ(block.value1, " ");
    EXPECT_EQ(block.value2, "5分");
    EXPECT_EQ(block.params[0], "9");
    // params[0] to params[4] belong to this dialog and lose their old text on OK even when their
    // row is empty; params[5] is not its own and must survive.
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(block.params[size_t(j)], "") << j;
    EXPECT_EQ(block.params[5], "old");

    struct Case {
        const char* name;
        QString value1;
        QString position;
        QString typed;
        QString want_position;
        QString want_param;
    };
    // A "#" is added when the position or the typed text equals a declared name exactly, so "Fast"
    // stays bare beside "fast". A name that is both fixed and declared counts as declared. Blanks
    // are not trimmed.
    const Case cases[] = {
        {"declared position", "fast/slow", "slow", "12.5", "slow#", "12.5"},
        {"typed declared name", "fast/slow", " ", "fast", " ", "fast#"},
        {"case counts", "fast/slow", " ", "Fast", " ", "Fast"},
        {"a declared Va marks the fixed Va", "Va", "Va", "Va", "Va#", "Va#"},
        {"no names this show", "", "Vb", "fast", "Vb", "fast"},
        {"a leading blank stays", "", " ", " 12", " ", " 12"},
        {"emptied first box", "", " ", "", " ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The block is reused, and the previous load stripped the preset's marker while the
        // previous OK overwrote value1, so both are set afresh for each row.
        block.preset = "a10快速線   20慢速線";
        block.value1 = c.value1;
        block.ema_mode = 0;
        model.load(block);
        ASSERT_TRUE(model.choose_position(c.position));
        model.type(0, c.typed);
        model.ok(block, notes);
        EXPECT_EQ(block.value1, c.want_position);
        EXPECT_EQ(block.params[0], c.want_param);
        // The second row was never typed in, so it answers with the preset's own number.
        EXPECT_EQ(block.params[1], "20");
    }

    block.preset = "a10快速線   20慢速線";
    // A mode of -1 shows the EMA tick box and hides the fourth row; the tick then answers in
    // params[4].
    block.ema_mode = -1;
    model.load(block);
    EXPECT_TRUE(model.ema_shown());
    EXPECT_FALSE(model.rows()[3].visible);
    model.tick_ema(true);
    model.ok(block, notes);
    EXPECT_EQ(block.params[4], "1");

    block.preset = "a10快速線   20慢速線";
    block.ema_mode = 0;
    model.load(block);
    EXPECT_FALSE(model.ema_shown());
    // With the box hidden the tick has no effect, and params[4] comes back empty instead of
    // keeping the earlier "1".
    model.tick_ema(true);
    model.ok(block, notes);
    EXPECT_EQ(block.params[4], "");

    block.preset = "a09KD";
    model.load(block);
    model.choose_position("前3");
    model.type(0, "30");
    // Cancel discards the choice and the typed text and empties the same five params along with
    // value1 and value2.
    model.cancel(block);
    for (int j = 0; j <= 4; ++j) EXPECT_EQ(block.params[size_t(j)], "") << j;
    EXPECT_EQ(block.value1, "");
    EXPECT_EQ(block.value2, "");
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST(ScriptedHost, ARefusedOkThenCancelReadsAsCancelled) {
    RecordingNotifier notes;
    ScriptedDialogHost host(notes);
    DialogExchange block;
    block.preset = "S1$|S2$";
    // The answer is scripted before show, which then plays it on the model. The host hands over
    // the base DialogModel, so the cast holds only for ids whose model is a TableDialogModel.
    host.answer({[](DialogModel& m) {
                     auto& t = static_cast<TableDialogModel&>(m);
                     t.type(t.field_index("Cb3"), "abc");
                 },
                 ScriptedDialogHost::Close::ok});
    // "abc" makes OK refuse with one message, and show then reports false with value1 empty, just
    // as for a plain cancel.
    EXPECT_FALSE(host.show(DialogId::Input46, block));
    EXPECT_TRUE(block.value1.isEmpty());
    EXPECT_EQ(notes.messages, QStringList{"欄位資料輸入錯誤，請檢查確認!!"});

    block.title = "請輸入文字";
    host.answer({{}, ScriptedDialogHost::Close::cancel});
    EXPECT_FALSE(host.show(DialogId::Input1, block));
    EXPECT_EQ(block.params[4], "cancle");
    // With no Close given, the dialog is closed with OK.
    host.answer({[](DialogModel& m) { static_cast<TableDialogModel&>(m).type(0, "hello"); }});
    EXPECT_TRUE(host.show(DialogId::Input1, block));
    EXPECT_EQ(block.value1, "hello");
    EXPECT_EQ(block.params[4], "ok");
    // Refused and cancelled dialogs are recorded too, in the order they were shown.
    EXPECT_EQ(host.shown, (std::vector<DialogId>{DialogId::Input46, DialogId::Input1, DialogId::Input1}));
}

}  // namespace
