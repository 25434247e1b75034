/*
 * Drives the manual order panel inside the real main window, from its starting values through
 * arming to the written order. A click on the start button followed by one on the confirm button
 * arms the panel; from then on each tick of its monitor does the work, and the order test calls
 * tick() itself instead of waiting. The armed state is also visible to the rest of the program
 * through manual_order_armed in the strategy control, and while it lasts the strategy does not
 * start. The other tests cover leaving a number box, switching between the panel and the
 * information area, and the painting of the controls.
 */
#include "orders/ui/manual_order_panel.h"

#include "app/strategy_control.h"
#include "app/ui/main_window.h"
#include "app/ui/strategy_panel.h"
#include "chart/ui/chart_area.h"
#include "common/text_file.h"
#include "support/main_window_fixture.h"
#include "support/qt_app.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QFocusEvent>
#include <QPushButton>
#include <QImage>
#include <QRadioButton>

namespace {

// The panel in the main window: arming buttons, the notice and the strategy's refusal.
class ManualOrderPanelTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        start_window();
        // Answers the strategy's start question with yes in advance, so the refusal checked later
        // cannot come from a declined question.
        window->strategy_panel()->answer_start_question = [] { return true; };
        // Its controls are made when it first opens.
        window->manual_button()->click();
    }
    kavo::ManualOrderPanel& panel() { return *window->manual_order_panel(); }
};

TEST_F(ManualOrderPanelTest, ButtonsFollowTheArmingAndTheStrategyIsRefused) {
    kavo::ManualOrderPanel& p = panel();
    // These values must hold before anything is clicked; the later color and caption checks are
    // changes from this state.
    EXPECT_EQ(p.number_box(30)->text(), QStringLiteral("7000"));
    EXPECT_EQ(p.number_box(17)->text(), QStringLiteral("90"));
    EXPECT_TRUE(p.or_option()->isChecked());
    EXPECT_TRUE(p.side_option(0)->isChecked());
    EXPECT_FALSE(p.confirm_button()->isEnabled());
    EXPECT_EQ(p.start_button()->palette().color(QPalette::Button), QColor(192, 255, 192));

    // Arming takes two steps: the start button only unlocks the confirm button, and confirming
    // turns the start button into the stop button and sets the monitor going.
    p.start_button()->click();
    EXPECT_FALSE(p.start_button()->isEnabled());
    EXPECT_TRUE(p.confirm_button()->isEnabled());
    p.confirm_button()->click();
    EXPECT_EQ(p.start_button()->text(), QStringLiteral("中止執行"));
    EXPECT_EQ(p.start_button()->palette().color(QPalette::Button), QColor(255, 45, 150));
    // While armed, the cancel button is locked, so the way out is the stop button.
    EXPECT_FALSE(p.cancel_button()->isEnabled());
    EXPECT_EQ(p.monitor().interval(), 300);
    EXPECT_TRUE(p.monitor().isActive());

    // Tries to start the strategy while the manual order is armed. The strategy must stay stopped,
    // and the notice carries the reason in its caption alone, with an empty detail line.
    window->chart().tools().program_exec->click();
    EXPECT_FALSE(window->strategy()->strategy_running);
    EXPECT_FALSE(p.notice()->isHidden());
    EXPECT_EQ(p.notice_caption()->text(), QStringLiteral("需停止手動下單!!"));
    EXPECT_TRUE(p.notice_detail()->text().isEmpty());
    p.notice_close()->click();
    EXPECT_TRUE(p.notice()->isHidden());

    // The same button now disarms: its caption returns, the monitor stops, the cancel button is
    // released and the flag is cleared.
    p.start_button()->click();
    EXPECT_EQ(p.start_button()->text(), QStringLiteral("開始執行"));
    EXPECT_FALSE(p.monitor().isActive());
    EXPECT_TRUE(p.cancel_button()->isEnabled());
    EXPECT_FALSE(window->strategy_control()->manual_order_armed);
}

}  // namespace

namespace {

// Follows one order from the boxes to its three outputs: the command file, the last line of the
// order list, and the notice. The at-once condition lets the first tick send it.
TEST_F(ManualOrderPanelTest, AnOrderAtOnceGoesToTheFileTheOrderListAndTheNotice) {
    kavo::ManualOrderPanel& p = panel();
    // Side option 2 puts a minus before the quantity: with 2 in the quantity box, the file holds
    // "-2".
    p.side_option(2)->setChecked(true);
    p.quantity_box()->setText(QStringLiteral("2"));
    p.command_box()->setText(QStringLiteral("c:\\mirvap\\cmd.txt"));
    p.condition_box(kavo::kManualAtOnce)->setChecked(true);
    p.number_box(kavo::kManualPriceBox)->setText(QStringLiteral("7012.5"));
    p.start_button()->click();
    p.confirm_button()->click();
    // Called by hand, so the result does not depend on when the monitor's timer fires.
    p.tick();

    // The drive path typed above is mapped below the test's root folder: c:\mirvap\cmd.txt becomes
    // /c/mirvap/cmd.txt under it.
    QFile file(root.path() + QStringLiteral("/c/mirvap/cmd.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromLatin1(file.readAll());
    // Only the opening quote and the tail are compared; the text between them is left open here.
    EXPECT_TRUE(written.startsWith(u'"') && written.endsWith(QStringLiteral(" -2 7012.5\"\r\n"))) << written.toStdString();
    // The new order is the last item. The list shows the file's line without its quotes and line
    // end: mid(1, size - 4) drops one character in front and three behind (the closing quote, CR
    // and LF).
    const QString listed = window->order_list()->item(window->order_list()->count() - 1)->text();
    EXPECT_TRUE(listed.contains(QStringLiteral("手動下單 ") + written.mid(1, written.size() - 4))) << listed.toStdString();
    EXPECT_EQ(p.notice_caption()->text(), QStringLiteral("手動下單已完成!!"));
    EXPECT_TRUE(p.notice_detail()->text().startsWith(u'於'));
    EXPECT_TRUE(window->strategy_control()->manual_order_armed);

    // Sending leaves the panel armed for one more tick; this second tick disarms it, resets the
    // button and plays the sound.
    p.tick();
    EXPECT_FALSE(window->strategy_control()->manual_order_armed);
    EXPECT_EQ(p.start_button()->text(), QStringLiteral("開始執行"));
    EXPECT_TRUE(window->strategy_panel()->last_sound().endsWith(QStringLiteral("/wav/CHARGE.WAV")));
}

// Sends focus-out events straight to one box, because the reason for losing the focus decides
// whether the text is checked at all.
TEST_F(ManualOrderPanelTest, ANumberBoxLeftWithTextSaysSoAndKeepsTheFocus) {
    QLineEdit* box = panel().number_box(22);
    struct Case {
        const char* text;
        Qt::FocusReason reason;
        // Whether the message is expected. An empty box counts as not being a number, just as
        // "abc" does.
        bool told;
    } cases[] = {
        {"12", Qt::TabFocusReason, false},
        {"abc", Qt::TabFocusReason, true},
        {"", Qt::MouseFocusReason, true},
        // Another window or the box's own menu takes the focus: the box was not left.
        {"abc", Qt::ActiveWindowFocusReason, false},
        {"abc", Qt::PopupFocusReason, false},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a message from the case before cannot satisfy this one.
        notifier.clear();
        box->setText(QLatin1String(c.text));
        QFocusEvent out(QEvent::FocusOut, c.reason);
        // sendEvent delivers the event before it returns, so a message is already recorded at the
        // comparison below.
        QApplication::sendEvent(box, &out);
        const QStringList expected = c.told ? QStringList{QStringLiteral("必須為數字!!")} : QStringList{};
        EXPECT_EQ(notifier.messages, expected) << c.text << " " << int(c.reason);
    }
}

TEST_F(ManualOrderPanelTest, TheSwitchButtonsShowThePanelOrTheInformation) {
    window->show();
    // SetUp has already clicked this button once; the second click must leave the panel showing,
    // so the button selects the panel and does not toggle it. The window is shown first because
    // isVisible needs visible parents, while isHidden looks at the widget's own state.
    window->manual_button()->click();
    EXPECT_TRUE(window->order_list()->isHidden());
    EXPECT_TRUE(window->message_frame()->isHidden());
    EXPECT_TRUE(window->report_frame()->isHidden());
    EXPECT_TRUE(panel().start_button()->isVisible());
    window->info_button()->click();
    EXPECT_FALSE(window->order_list()->isHidden());
    EXPECT_FALSE(window->message_frame()->isHidden());
}

}  // namespace

namespace {

// The conditions' frame gives its controls their looks; each must paint as the same control on
// the panel itself, which has a sheet of its own, given the same text, state and size.
TEST_F(ManualOrderPanelTest, TheConditionsLookAsTheControlsBesideThem) {
    kavo::ManualOrderPanel& p = panel();
    QWidget* frame = p.condition_box(0)->parentWidget();
    ASSERT_EQ(frame->objectName(), QStringLiteral("Frame_mnu"));
    QLabel* caption = nullptr;
    QLabel* panel_caption = nullptr;
    // Only direct children are searched, so a caption inside the frame cannot be mistaken for one
    // on the panel. Both must be found before the loop below overwrites their texts.
    for (QLabel* label : frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->text() == QStringLiteral("條件設定")) caption = label;
    }
    for (QLabel* label : frame->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->text() == QStringLiteral("操作口數")) panel_caption = label;
    }
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(panel_caption, nullptr);
    QCheckBox* sound = p.sound_box();

    struct Pair {
        const char* what;
        QWidget* in_frame;
        QWidget* on_panel;
    };
    const Pair pairs[] = {
        {"a caption", caption, panel_caption},
        {"a number box", p.number_box(30), p.quantity_box()},
        {"a condition", p.condition_box(0), sound},
        {"an And/Or option", p.and_option(), p.side_option(1)},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.what);
        ASSERT_EQ(pair.in_frame->parentWidget(), frame);
        for (QWidget* w : {pair.in_frame, pair.on_panel}) {
            if (auto* l = qobject_cast<QLabel*>(w)) l->setText(QStringLiteral("價格 12"));
            if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(QStringLiteral("7000"));
            if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(QStringLiteral("價格 12"));
            w->resize(90, 18);
            // Polishing applies the style sheets; without it the fonts read below could still be
            // the unstyled ones.
            w->ensurePolished();
        }
        EXPECT_EQ(pair.in_frame->font().pixelSize(), 11);
        EXPECT_EQ(pair.in_frame->font(), pair.on_panel->font());
        // Unchecked comes first because Qt does not let setChecked(false) clear the checked button
        // of an exclusive group. The two options compared here start unchecked, as the Or option
        // and side option 0 are the defaults.
        for (bool checked : {false, true}) {
            for (QWidget* w : {pair.in_frame, pair.on_panel}) {
                if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setChecked(checked);
            }
            // Compares the rendered pixels, so a difference in border, color or indicator fails
            // even where the fonts agree.
            EXPECT_EQ(pair.in_frame->grab().toImage(), pair.on_panel->grab().toImage()) << "checked " << checked;
        }
    }
}

}  // namespace
