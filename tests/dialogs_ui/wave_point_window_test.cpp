// The wave-point dialog's window: its lists as the user picks them, and Enter and Esc.
#include "key_cases.h"

#include "dialogs/ui/parameter_dialog.h"

#include "support/qt_app.h"
#include "support/recording_notifier.h"

#include <QComboBox>

using namespace kavo;

namespace wave_point_window {

using namespace key_cases;

TEST(WavePointWindow, PicksGoIntoTheBlockOnEnter) {
    RecordingNotifier notes;
    DialogExchange block;
    block.preset = QStringLiteral("Va|Vb");
    block.value1 = QStringLiteral("len");
    ParameterDialog dialog(DialogId::Input80, block, notes);
    dialog.show();
    auto* kind = dialog.field_control<QComboBox>("Cb1");
    auto* count = dialog.field_control<QComboBox>("Cb2");
    auto* fact = dialog.field_control<QComboBox>("Cb4");
    auto* period = dialog.field_control<QComboBox>("Cb5");
    // The pointers are used below, so a missing field has to end the test here. Nothing picks in
    // Cb3, and no pick sets a "3", so params[2] shows a value the window opened with.
    ASSERT_TRUE(kind && count && fact && period && dialog.field_control<QComboBox>("Cb3"));
    EXPECT_TRUE(count->isEditable());
    EXPECT_FALSE(fact->isEditable());
    // findText gives -1 for a text not in the list, and setCurrentIndex(-1) clears the choice, so
    // a missing entry shows up in the values checked after Enter. The len# picked here is value1's
    // len with a # added.
    kind->setCurrentIndex(kind->findText("低點"));
    count->setCurrentIndex(count->findText("len#"));
    fact->setCurrentIndex(fact->findText("8.收盤價"));
    period->setCurrentIndex(period->findText("15分"));
    kind->setFocus();
    press(kind, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(block.value1, "低點");
    EXPECT_EQ(block.params[1], "len#");
    EXPECT_EQ(block.params[2], "3");
    EXPECT_EQ(block.params[3], "8.收盤價");
    EXPECT_EQ(block.params[4], "15分");
    EXPECT_TRUE(notes.messages.isEmpty());
}

TEST(WavePointWindow, EscCancelsAndARefusalKeepsItOpen) {
    const KeyCase cases[] = {
        {"Esc in the kind", DialogId::Input80, field("Cb1"), Qt::Key_Escape, true, false},
    };
    // `prepare` is empty, so the block opens as constructed and value1 must read as empty after
    // Esc.
    run_key_cases(cases, {}, [](const KeyCase&, const DialogExchange& block, const RecordingNotifier&) {
        EXPECT_EQ(block.value1, "");
    });

    RecordingNotifier notes;
    DialogExchange block;
    ParameterDialog dialog(DialogId::Input80, block, notes);
    dialog.show();
    // Cb2 took len# in the test above, where value1 held len. Here the block is as constructed, x
    // is refused, and the window stays open with one message.
    dialog.field_control<QComboBox>("Cb2")->setEditText("x");
    auto* kind = dialog.field_control<QComboBox>("Cb1");
    kind->setFocus();
    press(kind, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(notes.messages, QStringList{"波數必須是數字!!"});
}

}  // namespace wave_point_window
