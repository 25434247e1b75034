/*
 * Plays the user of the calendar and history-month dialogs and checks the text their callers get
 * back. An answer is queued on a DialogHost before the call that opens the dialog, because that
 * call returns when the dialog has closed. The queued lambda finds the widgets by object name,
 * reads their opening state and then clicks or accepts, while reject() plays a cancel.
 */
#include "backtest/ui/date_range_dialog.h"

#include "support/qt_app.h"
#include "support/dialog_host.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

using kavo::HistoryMonthChoice;
using kavo::HistoryMonthDialog;
using kavo::pick_calendar_date;

namespace {

// ROC years count from 1911: 2012 - 1911 = 101 gives 1010801, while 2008 gives 97 and so a
// six-digit text, as the year is not padded to three digits.
TEST(Pickers, TheCalendarGivesTheClickedDayAsRocTextOrNothing) {
    struct Case {
        QDate day;
        const char* text;
    };
    DialogHost dialogs;
    for (const Case& c : {Case{QDate(2012, 8, 1), "1010801"}, Case{QDate(2008, 1, 1), "970101"}}) {
        dialogs.answer([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("選擇日期"));
            auto* calendar = d.findChild<QCalendarWidget*>(QStringLiteral("MV1"));
            ASSERT_TRUE(calendar);
            EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
            // The click is the whole answer here: unlike the month picker's lambdas, this one
            // calls no accept().
            emit calendar->clicked(c.day);
        });
        EXPECT_EQ(pick_calendar_date(nullptr), QString::fromUtf8(c.text));
    }
    dialogs.reject();
    EXPECT_TRUE(pick_calendar_date(nullptr).isEmpty());
}

TEST(Pickers, TheHistoryMonthPickerOpensOnThisMonthWithTheAutoFillTicked) {
    const QDate today = QDate::currentDate();
    HistoryMonthDialog picker(nullptr);
    DialogHost dialogs;
    dialogs.answer([&](QDialog& d) {
        auto* year = d.findChild<QComboBox*>(QStringLiteral("Cb1"));
        auto* month = d.findChild<QComboBox*>(QStringLiteral("Cb2"));
        auto* autofill = d.findChild<QCheckBox*>(QStringLiteral("Chk1"));
        ASSERT_TRUE(year && month && autofill);
        EXPECT_EQ(year->itemText(0), QStringLiteral("95"));
        EXPECT_EQ(year->currentText(), QString::number(today.year() - 1911));
        EXPECT_EQ(month->currentIndex(), today.month() - 1);
        EXPECT_TRUE(autofill->isChecked());
        EXPECT_FALSE(year->isEnabled());
        d.accept();
    });
    HistoryMonthChoice chosen = picker.pick_history_month();
    EXPECT_EQ(chosen.history_year, QString::number(today.year() - 1911));
    EXPECT_EQ(chosen.history_month, QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')));
    EXPECT_TRUE(chosen.history_autofill);

    dialogs.answer([](QDialog& d) {
        auto* autofill = d.findChild<QCheckBox*>(QStringLiteral("Chk1"));
        autofill->setChecked(false);
        // The year list has to open up as soon as the box is unticked, while the dialog is still
        // showing.
        EXPECT_TRUE(d.findChild<QComboBox*>(QStringLiteral("Cb1"))->isEnabled());
        d.findChild<QComboBox*>(QStringLiteral("Cb1"))->setCurrentIndex(0);
        // Index 6 is the seventh month, which comes back with two digits as 07.
        d.findChild<QComboBox*>(QStringLiteral("Cb2"))->setCurrentIndex(6);
        d.accept();
    });
    chosen = picker.pick_history_month();
    EXPECT_EQ(chosen.history_year, QStringLiteral("95"));
    EXPECT_EQ(chosen.history_month, QStringLiteral("07"));
    EXPECT_FALSE(chosen.history_autofill);

    dialogs.reject();
    // The same picker has just returned 95 and 07, so the empty strings show that a cancel does
    // not repeat the previous choice.
    chosen = picker.pick_history_month();
    EXPECT_TRUE(chosen.history_year.isEmpty());
    EXPECT_TRUE(chosen.history_month.isEmpty());
}

}  // namespace
