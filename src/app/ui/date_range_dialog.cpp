#include "app/ui/date_range_dialog.h"

#include <QCalendarWidget>
#include <QDate>
#include <QVBoxLayout>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace kavo {

QString roc_calendar_text(const QDate& date) {
    return QStringLiteral("%1%2%3")
        .arg(date.year() - 1911)
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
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
