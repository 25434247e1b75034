/*
 * Tests the dialog that edits one optimisation row, which is a start, an end and a step, each made
 * of a value, an operator and an operand. The tests fill the boxes, click OK or send keys, and
 * then compare entered(), the texts now in the boxes, with accepted_row(), which stays empty until
 * the texts pass the check. The dialog is never run in a loop of its own, so its visibility and
 * result can be read after each step.
 */
#include "backtest/ui/optimisation_row_dialog.h"

#include "support/program_words.h"
#include "support/qt_app.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using kavo::OptimisationRow;
using kavo::OptimisationRowDialog;
using kavo::optimisation_entry_text;

namespace {

// The nine texts go in threes: 3j is the value, 3j + 1 the operator and 3j + 2 the operand, with j
// = 0, 1, 2 for start, end and step. Index 5 is thus the operand of the end value.
OptimisationRow row_of(const std::array<const char*, 9>& texts) {
    OptimisationRow r;
    for (size_t i = 0; i < 9; ++i) r.fields[i] = u(texts[i]);
    return r;
}

// Changes the edit line alone, so the text need not be one of the offered entries; the box has to
// be editable.
void type_into(QComboBox* box, const QString& text) { box->setEditText(text); }

// The event is handled before sendEvent returns and needs no focus. A key that the widget ignores
// goes on to its parent, as it would from a keyboard.
void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &down);
}

TEST(OptimisationRowDialog, ANewRowOffersTheDefaultsAndTheLevelReferences) {
    RecordingNotifier notifier;
    OptimisationRowDialog dialog(std::nullopt, notifier);
    EXPECT_EQ(dialog.windowTitle(), u("輸入"));
    EXPECT_EQ(dialog.size(), QSize(278, 159));
    const auto& c = dialog.controls();
    const QStringList references = {u("上1層"), u("上2層"), u("上3層"), u("上4層"), u("上5層")};
    for (int j = 0; j < 3; ++j) {
        for (QComboBox* box : {c.values[size_t(j)], c.operands[size_t(j)]}) {
            ASSERT_TRUE(box->isEditable());
            QStringList offered;
            for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
            EXPECT_EQ(offered, references);
        }
        EXPECT_FALSE(c.operators[size_t(j)]->isEditable());
        EXPECT_EQ(c.operators[size_t(j)]->count(), 5);
    }
    c.ok->click();
    ASSERT_TRUE(dialog.accepted_row());
    // An untouched dialog passes its own check and gives the default row, a sweep from 1 to 1.
    EXPECT_EQ(*dialog.accepted_row(), OptimisationRow{});
    EXPECT_EQ(optimisation_entry_text(1, *dialog.accepted_row()), u("sys1= 1 To 1 Step 1"));
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST(OptimisationRowDialog, AnEditedRowComesBackAsTypedInFieldOrder) {
    RecordingNotifier notifier;
    const OptimisationRow row = row_of({"上1層", "*", "3", "上3層", "^", "0.0", "-2", "/", "上2層"});
    OptimisationRowDialog dialog(row, notifier);
    EXPECT_EQ(dialog.entered(), row);
    const auto& c = dialog.controls();
    // Texts that pass are kept as typed: no trimming, no normalising.
    type_into(c.values[0], u(" 5"));
    type_into(c.operands[1], u("1e3"));
    c.operators[2]->setCurrentIndex(0);
    // The leading 上 is enough for a reference, whatever follows it; "a上" in the cases below is
    // refused.
    type_into(c.values[2], u("上xyz"));
    c.ok->click();
    ASSERT_TRUE(dialog.accepted_row());
    EXPECT_EQ(*dialog.accepted_row(), row_of({" 5", "*", "3", "上3層", "^", "1e3", "上xyz", "+", "上2層"}));
}

// Every typed box is tested, value boxes before operand boxes; the first failure alone is told,
// and the dialog stays open with what was typed.
TEST(OptimisationRowDialog, ABoxThatIsNoNumberAndNoReferenceKeepsTheDialogOpen) {
    struct Case {
        const char* name;
        std::array<const char*, 9> texts;
    };
    const Case cases[] = {
        {"start value", {"x", "+", "0", "1", "+", "0", "1", "+", "0"}},
        {"end value", {"1", "+", "0", "", "+", "0", "1", "+", "0"}},
        {"step value", {"1", "+", "0", "1", "+", "0", "下1層", "+", "0"}},
        {"start operand", {"1", "+", "1,5", "1", "+", "0", "1", "+", "0"}},
        {"end operand", {"1", "+", "0", "1", "+", "a上", "1", "+", "0"}},
        {"step operand", {"1", "+", "0", "1", "+", "0", "1", "+", "五"}},
        {"two boxes", {"1", "+", "0", "q", "+", "0", "1", "+", "w"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RecordingNotifier notifier;
        OptimisationRowDialog dialog(std::nullopt, notifier);
        const auto& c = dialog.controls();
        for (int j = 0; j < 3; ++j) {
            // Only values and operands are typed. The operators keep their default, which is why
            // each case has "+" in those places.
            type_into(c.values[size_t(j)], u(k.texts[size_t(3 * j)]));
            type_into(c.operands[size_t(j)], u(k.texts[size_t(3 * j + 2)]));
        }
        dialog.show();
        c.ok->click();
        EXPECT_EQ(notifier.messages, QStringList{u("輸入錯誤，非數字內容!!")});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.accepted_row());
        EXPECT_EQ(dialog.entered(), row_of(k.texts));
    }
}

TEST(OptimisationRowDialog, EnterAndEscActInTheValueBoxesOnly) {
    RecordingNotifier notifier;
    {
        OptimisationRowDialog dialog(std::nullopt, notifier);
        dialog.show();
        type_into(dialog.controls().values[1], u("30"));
        // An ignored key reaches the dialog, and a plain QDialog closes on Esc, so staying open
        // here is behaviour of its own.
        press(dialog.controls().operands[0], Qt::Key_Return);
        press(dialog.controls().operands[0], Qt::Key_Escape);
        press(dialog.controls().ok, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.accepted_row());
        // Enter in the step box takes the whole row, including the 30 typed in the end box.
        press(dialog.controls().values[2], Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        ASSERT_TRUE(dialog.accepted_row());
        EXPECT_EQ((*dialog.accepted_row())[OptimisationRow::end_value], u("30"));
    }
    {
        OptimisationRowDialog dialog(std::nullopt, notifier);
        dialog.show();
        press(dialog.controls().values[0], Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.accepted_row());
    }
    // Enter in a value box checks like OK.
    OptimisationRowDialog dialog(std::nullopt, notifier);
    dialog.show();
    type_into(dialog.controls().operands[2], u("?"));
    press(dialog.controls().values[0], Qt::Key_Enter);
    EXPECT_TRUE(dialog.isVisible());
    // The three dialogs share the notifier, so a single message also shows that the first two told
    // nothing.
    EXPECT_EQ(notifier.messages, QStringList{u("輸入錯誤，非數字內容!!")});
}

}  // namespace
