/*
 * Asks the user for a history month, a single date or a date range. Each function builds its
 * dialog on the stack, blocks in exec and returns the answer as text, with whole dates going
 * through roc_calendar_text. The widgets are children of the dialog and go with it. A cancelled or
 * closed dialog comes back as empty text or a default-made choice, which callers have to test for.
 */
#include "app/ui/date_range_dialog.h"

#include "common/roc_date.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QVBoxLayout>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFormLayout>

namespace kavo {

HistoryMonthChoice HistoryMonthDialog::pick_history_month() {
    QDialog dialog(parent_, Qt::Tool | Qt::WindowCloseButtonHint);
    dialog.setObjectName(QStringLiteral("F_inp1"));
    dialog.setWindowTitle(QString::fromUtf16(kHistoryMonthPickerCaption));
    auto* layout = new QFormLayout(&dialog);
    const QDate today = QDate::currentDate();
    auto* year = new QComboBox(&dialog);
    year->setObjectName(QStringLiteral("Cb1"));
    // The list starts at ROC year 95 and ends with the current one: for 113 that is nineteen
    // entries, with the last chosen.
    for (int y = 95; y <= roc_year(today); ++y) year->addItem(QString::number(y));
    year->setCurrentIndex(year->count() - 1);
    auto* month = new QComboBox(&dialog);
    month->setObjectName(QStringLiteral("Cb2"));
    // Two digits, so March reads 03; its index is 2, one less than the month.
    for (int m = 1; m <= 12; ++m) month->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    month->setCurrentIndex(today.month() - 1);
    auto* autofill = new QCheckBox(QString::fromUtf16(kHistoryAutofillText), &dialog);
    autofill->setObjectName(QStringLiteral("Chk1"));
    autofill->setChecked(true);
    // Set by hand because the box was ticked before toggled was connected, so the handler has not
    // run for the starting state.
    year->setEnabled(false);
    month->setEnabled(false);
    QObject::connect(autofill, &QCheckBox::toggled, &dialog, [=](bool ticked) {
        year->setEnabled(!ticked);
        month->setEnabled(!ticked);
    });
    layout->addRow(QStringLiteral("年度"), year);
    layout->addRow(QStringLiteral("月份"), month);
    layout->addRow(autofill);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Cancelling also gives true as the third value, so the empty year and month are what tell it
    // from an accepted autofill, which still carries the texts of the disabled boxes.
    if (dialog.exec() != QDialog::Accepted) return {QString(), QString(), true};
    return {year->currentText(), month->currentText(), autofill->isChecked()};
}

QString pick_calendar_date(QWidget* parent) {
    QDialog dialog(parent, Qt::Tool | Qt::WindowCloseButtonHint);
    dialog.setObjectName(QStringLiteral("F_monview"));
    dialog.setWindowTitle(QStringLiteral("選擇日期"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("MV1"));
    calendar->setSelectedDate(QDate::currentDate());
    layout->addWidget(calendar);
    // Stays empty unless a day is clicked, which also closes the dialog, as there is no OK button.
    QString picked;
    QObject::connect(calendar, &QCalendarWidget::clicked, &dialog, [&](const QDate& date) {
        picked = roc_calendar_text(date);
        dialog.accept();
    });
    dialog.exec();
    return picked;
}

DateRangeChoice DateRangeDialog::pick_date_range() {
    QDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("F_inp2"));
    dialog.setWindowTitle(QString::fromUtf16(kDateRangePickerCaption));
    auto* layout = new QFormLayout(&dialog);
    // addMonths falls back to the last day of a shorter month, so 31 March gives 28 or 29
    // February.
    auto* from = new QDateEdit(QDate::currentDate().addMonths(-1), &dialog);
    auto* to = new QDateEdit(QDate::currentDate(), &dialog);
    for (QDateEdit* edit : {from, to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    }
    layout->addRow(QStringLiteral("起始日期"), from);
    layout->addRow(QStringLiteral("結束日期"), to);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return {};
    return {roc_calendar_text(from->date()), roc_calendar_text(to->date())};
}

}  // namespace kavo
