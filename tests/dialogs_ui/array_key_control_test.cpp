// The windows of the price-level and array dialogs: Enter and Esc in their key controls only,
// the load-array dialog's kind box, and controls that follow their option buttons.
#include "dialogs/ui/load_array_dialog.h"
#include "key_cases.h"

#include "dialogs/ui/parameter_dialog.h"

#include "support/qt_app.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace kavo;

namespace array_key_control {
namespace {

using namespace key_cases;

// The rows come in pairs where a dialog treats its controls differently. In the cell dialog both
// fields take Enter, but Esc cancels from the array list alone; in the lines dialog the first
// option answers Enter while the second ignores both keys. A change to one control's keys should
// therefore move one row, not the whole dialog.
TEST(ArrayDialogWindows, KeysActOnlyWhereTheKeyControlIs) {
    const KeyCase cases[] = {
        {"cell: Enter in the array list", DialogId::Input14, field("Cb1"), Qt::Key_Return, true, true},
        {"cell: Enter in the cell field", DialogId::Input14, field("Cb2"), Qt::Key_Return, true, true},
        {"cell: Esc in the cell field does nothing", DialogId::Input14, field("Cb2"), Qt::Key_Escape, false, false},
        {"cell: Esc in the array list", DialogId::Input14, field("Cb1"), Qt::Key_Escape, true, false},
        {"fill: Enter in the value field", DialogId::Input52, field("Cb3"), Qt::Key_Return, false, false},
        {"range: Enter in a range field", DialogId::Input62, field("Cb1"), Qt::Key_Return, false, false},
        {"range: Enter in the array list", DialogId::Input62, field("Cb0"), Qt::Key_Return, true, true},
        {"cross: Enter in a code field", DialogId::Input21, field("Cb2"), Qt::Key_Return, false, false},
        {"lines: Enter on 日線", DialogId::Input24, field("Opt", 0), Qt::Key_Return, true, true},
        {"lines: Enter on 週線 does nothing", DialogId::Input24, field("Opt", 1), Qt::Key_Return, false, false},
        {"lines: Esc on 週線 does nothing", DialogId::Input24, field("Opt", 1), Qt::Key_Escape, false, false},
        {"box: Enter in the distance", DialogId::Input25, field("Cb2"), Qt::Key_Return, true, true},
        {"box: Enter in the width", DialogId::Input25, field("Cb3"), Qt::Key_Return, false, false},
        {"range sort: Enter in the count", DialogId::Input13, field("T_num"), Qt::Key_Return, false, false},
        {"range sort: Esc in the item", DialogId::Input13, field("Cb2"), Qt::Key_Escape, false, false},
        {"range sort: Enter in the bar count", DialogId::Input13, field("Cb_par(0)"), Qt::Key_Return, false, false},
    };
    // The setup function gives each block a title before its window is built. The check afterwards
    // holds for rows that stay open too: value1 is filled only by an accepted window, and no key
    // here may raise a message.
    run_key_cases(cases, [](DialogExchange& block) { block.title = u("陣列均值"); },
        [](const KeyCase& c, const DialogExchange& block, const RecordingNotifier& notes) {
            EXPECT_EQ(block.value1.isEmpty(), !c.accepted);
            EXPECT_TRUE(notes.messages.isEmpty());
        });
}

TEST(ArrayDialogWindows, OperandFollowsItsOption) {
    RecordingNotifier notes;
    DialogExchange block;
    ParameterDialog dialog(DialogId::Input16, block, notes);
    dialog.show();
    // Cb5 belongs to option 0, which is chosen at the start, and Cb1 to option 1. Exactly one of
    // the two is enabled at a time.
    auto* operand = dialog.field_control<QComboBox>("Cb5");
    auto* other = dialog.field_control<QComboBox>("Cb1");
    EXPECT_TRUE(operand->isEnabled());
    EXPECT_FALSE(other->isEnabled());
    // The bad text goes in while the operand is still enabled. Choosing the other option disables
    // the box but leaves its text there, and OK must still refuse it.
    operand->setEditText("junk");
    dialog.field_control<QRadioButton>("Opt", 1)->setChecked(true);
    EXPECT_FALSE(operand->isEnabled());
    EXPECT_TRUE(other->isEnabled());
    EXPECT_TRUE(dialog.field_control<QRadioButton>("Opt", 1)->isChecked()) << "each field's options choose among themselves";
    dialog.ok_button()->click();
    EXPECT_EQ(notes.messages, QStringList{u("欄位資料輸入錯誤，請檢查確認!!")}) << "the disabled operand is tested";
    operand->setEnabled(true);
    dialog.field_control<QRadioButton>("Opt", 0)->setChecked(true);
    // The operand is put right before the options are switched again, because its text is tested
    // even while the box is disabled. Without the 2 the Enter below would be refused like the
    // click on OK.
    operand->setEditText("2");
    dialog.field_control<QRadioButton>("Opt", 1)->setChecked(true);
    // Index 9 is the tenth entry, and the answer in params[3] is 10. The chosen option itself is
    // reported in value3 as A.
    other->setCurrentIndex(9);
    press(dialog.field_control<QComboBox>("Cb0"), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(block.value3, "A");
    EXPECT_EQ(block.params[3], "10");
}

TEST(ArrayDialogWindows, TwoOptionGroupsOfTheRangeSort) {
    RecordingNotifier notes;
    DialogExchange block;
    ParameterDialog dialog(DialogId::Input13, block, notes);
    dialog.show();
    // Radio buttons under one parent normally exclude each other, so the two sets need groups of
    // their own. Changing the join must leave the order where it was, and changing the order must
    // leave the join.
    dialog.field_control<QRadioButton>("Opt_join", 1)->setChecked(true);
    EXPECT_TRUE(dialog.field_control<QRadioButton>("Opt_order", 1)->isChecked());
    dialog.field_control<QRadioButton>("Opt_order", 0)->setChecked(true);
    EXPECT_TRUE(dialog.field_control<QRadioButton>("Opt_join", 1)->isChecked());
    // The letters do not reach the answer: with abc in the count field, params[3] is still
    // expected to be 105.
    dialog.field_control<QLineEdit>("T_num")->setText("abc");
    dialog.ok_button()->click();
    EXPECT_EQ(block.params[3], "105");
}

TEST(ArrayDialogWindows, LoadArrayKindBox) {
    RecordingNotifier notes;
    QStringList names;
    for (char16_t c = u'a'; c <= u'z'; ++c) names << QStringLiteral("V") + QChar(c);
    DialogExchange block;
    // This dialog is given the variable names through title, where the parameter dialogs tested
    // elsewhere take theirs from preset.
    block.title = names.join(u'|');
    {
        // The inner block destroys the first window before the second is built on the same
        // exchange, which by then carries the first one's answers.
        LoadArrayDialog dialog(block, notes);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), u("載入資料陣列選項"));
        press(dialog.parameter_box(20, 0), Qt::Key_Return);
        press(dialog.output_box(0), Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible()) << "only the kind box answers Enter and Esc";
        // Series 22 brings the third output box into view. The number returns as the first two
        // digits of value2, 22009KD, and the middle pair of value3, 010003, is the output box set
        // to index 0.
        dialog.series_option(22)->setChecked(true);
        EXPECT_TRUE(dialog.output_box(2)->isVisible());
        dialog.output_box(1)->setCurrentIndex(0);
        press(dialog.kind_box(), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(block.value1, "4");
        EXPECT_EQ(block.value2, "22009KD");
        EXPECT_EQ(block.value3, "010003");
    }
    {
        LoadArrayDialog dialog(block, notes);
        dialog.show();
        // The exchange still held 4 from the accepted window. Opening a new one empties value1 at
        // once, so a cancelled window cannot leave the earlier answer behind.
        EXPECT_TRUE(block.value1.isEmpty());
        // Choosing the variable series switches off the kind box and the numbered series.
        // setChecked works on a disabled button as well, so the test can go back to series 0 and
        // show that this does not undo it.
        dialog.series_option(LoadArrayModel::kVariableSeries)->setChecked(true);
        EXPECT_FALSE(dialog.kind_box()->isEnabled());
        dialog.series_option(0)->setChecked(true);
        EXPECT_FALSE(dialog.kind_box()->isEnabled()) << "nothing enables it again";
        EXPECT_FALSE(dialog.series_option(5)->isEnabled());
        press(dialog.cancel_button(), Qt::Key_Escape);
        dialog.cancel_button()->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(block.value1.isEmpty());
    }
}

}  // namespace
}  // namespace array_key_control
