/*
 * Three modal pickers turn a choice on screen into date texts for the caller. Each builds a
 * DialogFrame on the stack, fills it with Qt widgets, blocks in exec() and reads the result before
 * the frame and its child widgets are destroyed. Nothing is kept from one call to the next, so
 * every opening starts again from today's date. A dismissed dialog is told to the caller by empty
 * texts, not by an error.
 */
#include "backtest/ui/date_range_dialog.h"

#include "common/roc_date.h"
#include "widgets/dialog_frame.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QVBoxLayout>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFormLayout>

namespace kavo {

namespace {

// OK and Cancel under the boxes; OK is the default button, which Enter in any box presses.
QDialogButtonBox* ok_cancel(DialogFrame& dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    dialog.set_ok(buttons->button(QDialogButtonBox::Ok));
    dialog.set_cancel(buttons->button(QDialogButtonBox::Cancel));
    return buttons;
}

}  // namespace

HistoryMonthChoice HistoryMonthDialog::pick_history_month() {
    DialogFrame dialog(parent_, "F_inp1", QString::fromUtf16(kHistoryMonthPickerCaption), FormBorder::tool_window);
    auto* layout = new QFormLayout(&dialog);
    const QDate today = QDate::currentDate();
    auto* year = new QComboBox(&dialog);
    year->setObjectName(QStringLiteral("Cb1"));
    // The list grows with the system clock: in 2024, ROC year 113, it runs from 95 to 113, and the
    // last entry is the one preselected below.
    for (int y = 95; y <= roc_year(today); ++y) year->addItem(QString::number(y));
    year->setCurrentIndex(year->count() - 1);
    auto* month = new QComboBox(&dialog);
    month->setObjectName(QStringLiteral("Cb2"));
    // Months are padded to two digits, so March is "03"; the entry's index is the month less one.
    for (int m = 1; m <= 12; ++m) month->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    month->setCurrentIndex(today.month() - 1);
    auto* autofill = new QCheckBox(QString::fromUtf16(kHistoryAutofillText), &dialog);
    autofill->setObjectName(QStringLiteral("Chk1"));
    autofill->setChecked(true);
    // Greyed by hand because the box was ticked before toggled is connected, so no signal arrives
    // for the opening state.
    year->setEnabled(false);
    month->setEnabled(false);
    QObject::connect(autofill, &QCheckBox::toggled, &dialog, [=](bool ticked) {
        year->setEnabled(!ticked);
        month->setEnabled(!ticked);
    });
    layout->addRow(QStringLiteral("年度"), year);
    layout->addRow(QStringLiteral("月份"), month);
    layout->addRow(autofill);
    QDialogButtonBox* buttons = ok_cancel(dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addRow(buttons);
    // The flag is true here as well as on a ticked OK, so only the empty texts mark a cancel.
    if (dialog.exec() != QDialog::Accepted) return {QString(), QString(), true};
    // A greyed box still has its current text: with auto-fill ticked, year and month come back
    // filled in too.
    return {year->currentText(), month->currentText(), autofill->isChecked()};
}

QString pick_calendar_date(QWidget* parent) {
    DialogFrame dialog(parent, "F_monview", QStringLiteral("選擇日期"), FormBorder::tool_window);
    auto* layout = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("MV1"));
    calendar->setSelectedDate(QDate::currentDate());
    layout->addWidget(calendar);
    QString picked;
    // Capturing by reference is sound because exec() below returns before picked and dialog go out
    // of scope.
    QObject::connect(calendar, &QCalendarWidget::clicked, &dialog, [&](const QDate& date) {
        picked = roc_calendar_text(date);
        dialog.accept();
    });
    // The result code is not needed: picked is set only by a click on a day and stays empty
    // otherwise.
    dialog.exec();
    return picked;
}

DateRangeChoice DateRangeDialog::pick_date_range() {
    DialogFrame dialog(parent_, "F_inp2", QString::fromUtf16(kDateRangePickerCaption), FormBorder::sizable_dialog);
    auto* layout = new QFormLayout(&dialog);
    // addMonths falls back to the last day of a shorter month: from 31 March the start is 28 or 29
    // February.
    auto* from = new QDateEdit(QDate::currentDate().addMonths(-1), &dialog);
    auto* to = new QDateEdit(QDate::currentDate(), &dialog);
    for (QDateEdit* edit : {from, to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    }
    layout->addRow(QStringLiteral("起始日期"), from);
    layout->addRow(QStringLiteral("結束日期"), to);
    layout->addRow(ok_cancel(dialog));
    if (dialog.exec() != QDialog::Accepted) return {};
    return {roc_calendar_text(from->date()), roc_calendar_text(to->date())};
}

}  // namespace kavo
