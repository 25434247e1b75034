// The windows of the dialogs: Enter and Esc in the key control, and nowhere else.
#include "dialogs/ui/indicator_dialog.h"
#include "dialogs/ui/max_min_dialog.h"
#include "key_cases.h"

#include "dialogs/ui/parameter_dialog.h"

#include "support/recording_notifier.h"
#include "support/utf8.h"
#include "support/qt_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace kavo;

// Named: the unity build puts this beside the other window tests.
namespace key_control {
namespace {

using namespace key_cases;

// Joins `count` names with bars, none at the end: names(3) gives "Va|Vb|Vc". 26 is the most that
// stays within the letters a to z.
QString names(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) list << QStringLiteral("V") + QChar(u'a' + i);
    return list.join(u'|');
}

TEST(DialogWindows, EnterActsOnlyInTheKeyControl) {
    // The rows pair a control that lets the key pass with one of the same dialog that acts on it.
    // Enter that closes gives OK, Esc that closes does not, and a key that leaves the window open
    // must not have set the accepted result either.
    const KeyCase cases[] = {
        {"bar series: Enter in the position list", DialogId::Input4, field("Cb1"), Qt::Key_Return, false, false},
        {"bar series: Enter in the kind list", DialogId::Input4, field("Cb2"), Qt::Key_Return, true, true},
        {"bar series: Esc in the position list", DialogId::Input4, field("Cb1"), Qt::Key_Escape, false, false},
        {"bar series: Esc in the kind list", DialogId::Input4, field("Cb2"), Qt::Key_Escape, true, false},
        {"SAR: Enter in a parameter box", DialogId::Input8, field("Cb_par(0)"), Qt::Key_Enter, false, false},
        {"SAR: Enter in the kind list", DialogId::Input8, field("Cb2"), Qt::Key_Enter, true, true},
        {"literal: Enter in the box", DialogId::Input1, field("Text1"), Qt::Key_Return, true, true},
        {"literal: Enter on OK's neighbour, Cancel", DialogId::Input1, cancel_button(), Qt::Key_Return, false, false},
        {"Debug: Enter in the prompt", DialogId::Input59, field("T_title"), Qt::Key_Return, false, false},
        {"Debug: Enter in the item", DialogId::Input59, field("Cb1"), Qt::Key_Return, true, true},
    };
    run_key_cases(cases,
        [](DialogExchange& block) {
            // Every parameter starts as "old", so another value found there after the key was
            // written by the dialog and not left over.
            block.preset = "a";
            block.params.fill("old");
        },
        [](const KeyCase& c, const DialogExchange& block, const RecordingNotifier&) {
            // The check runs after each row, so the conditions pick out one row apiece: Enter in
            // the SAR kind list, then Esc in the bar series kind list.
            if (c.id == DialogId::Input8 && c.accepted) { EXPECT_EQ(block.params[0], "20"); }
            if (c.id == DialogId::Input4 && c.closes && !c.accepted) { EXPECT_TRUE(block.value2.isEmpty()); }
        });
}

TEST(DialogWindows, FilledBlockSetFieldsReadBlock) {
    RecordingNotifier notes;
    DialogExchange block;
    block.title = "Mid函數設定";
    block.preset = "S1$|S2$|S3$";
    ParameterDialog dialog(DialogId::Input47, block, notes);
    dialog.show();
    // Cb1 and Cb3 get good values and Cb4 a bad one. The refusal must leave value1 empty although
    // Cb1 by itself would have passed.
    dialog.field_control<QComboBox>("Cb1")->setCurrentIndex(2);
    dialog.field_control<QComboBox>("Cb3")->setEditText("2");
    dialog.field_control<QComboBox>("Cb4")->setEditText("abc");
    dialog.ok_button()->click();
    EXPECT_TRUE(dialog.isVisible()) << "a refused field keeps the dialog open";
    EXPECT_EQ(notes.messages, QStringList{"欄位資料輸入錯誤，請檢查確認!!"});
    EXPECT_TRUE(block.value1.isEmpty());
    // Only the refused field is corrected. Cb3 still holds the 2 typed before the refusal and
    // comes out in params[1], while Cb4 goes to params[2].
    dialog.field_control<QComboBox>("Cb4")->setEditText("Vd");
    press(dialog.field_control<QComboBox>("Cb1"), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(block.value1, "302");
    EXPECT_EQ(block.params[1], "2");
    EXPECT_EQ(block.params[2], "Vd");
}

TEST(DialogWindows, BarCounterBoxesFollowTheCheckBox) {
    RecordingNotifier notes;
    DialogExchange block;
    block.title = "K線序號";
    block.preset = names(26);
    ParameterDialog dialog(DialogId::Input51, block, notes);
    dialog.show();
    auto* date = dialog.field_control<QComboBox>("Cb1");
    EXPECT_FALSE(date->isEnabled());
    // isVisible() is false for every child of a window not yet shown, so this says something about
    // Cb3 only because show() came first.
    EXPECT_FALSE(dialog.field_control<QComboBox>("Cb3")->isVisible());
    // A check box signals only a change of state, so it has to open ticked for this call to enable
    // the date.
    dialog.field_control<QCheckBox>("Chk1")->setChecked(false);
    EXPECT_TRUE(date->isEnabled());
    date->setEditText("1120105");
    press(date, Qt::Key_Return);
    EXPECT_EQ(block.value1, "1120105");
    EXPECT_EQ(block.params[2], "0");
    EXPECT_EQ(block.params[3], "0");
}

TEST(DialogWindows, SharedCodeLeftEmptyTakesTheFocusBack) {
    RecordingNotifier notes;
    DialogExchange block;
    ParameterDialog dialog(DialogId::Input79, block, notes);
    dialog.show();
    dialog.activateWindow();
    auto* code = dialog.field_control<QLineEdit>("T_code");
    code->setFocus();
    // The event is sent to the box directly, so the test does not depend on the platform really
    // moving the focus. The box is still empty at this point, which is what brings the message.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(code, &out);
    EXPECT_EQ(notes.messages, QStringList{"存放代號不可空白!!"});
    code->setText("123456789");
    EXPECT_EQ(code->text(), "12345678");
}

TEST(DialogWindows, HandBuiltKeyControls) {
    RecordingNotifier notes;
    DialogExchange block;
    block.preset = "a09KD";
    block.params.fill("old");
    {
        // One block serves three windows in turn. Each lives in its own scope, so it is gone
        // before the block is filled for the next.
        IndicatorDialog dialog(block, notes);
        dialog.show();
        press(dialog.position_box(), Qt::Key_Return);
        press(dialog.parameter_box(0), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        dialog.parameter_box(0)->setEditText("12");
        // By now params[0] could hold "old" from the block or 12 from the box; Esc must leave
        // neither.
        press(dialog.kind_box(), Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(block.params[0], "") << "Cancel empties the parameters";
    }
    block.preset = "a09KD";
    {
        IndicatorDialog dialog(block, notes);
        dialog.show();
        // The same edit as before, now confirmed. The first window left params[0] empty, so the 12
        // can only come from this one.
        dialog.parameter_box(0)->setEditText("12");
        press(dialog.kind_box(), Qt::Key_Return);
        EXPECT_EQ(block.params[0], "12");
        EXPECT_EQ(block.value2, "5分");
    }
    block.preset = names(26);
    // value1 goes both ways: it carries N1 in and holds 02## after Enter, so a caller who still
    // needs the old value must keep a copy.
    block.value1 = "N1";
    {
        MaxMinDialog dialog(block, notes);
        dialog.show();
        dialog.box(2)->setChecked(true);
        dialog.box(26)->setChecked(true);
        press(dialog.box(5), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(block.value1, "02##");
        EXPECT_EQ(block.params[1], "N1#");
    }
}

}  // namespace
}  // namespace key_control
