#pragma once
// The report outputs' dialogs answered by a test, recording what was asked.

#include "backtest/ui/report_outputs.h"

#include <QPrinter>
#include <QStringList>
#include <functional>

class FakeReportDialogs : public kavo::ReportDialogs {
public:
    bool has_printer() override { return printer_set_up; }
    bool choose_printer(QPrinter& printer) override {
        asked << QStringLiteral("printer");
        if (print_to.isEmpty()) return false;
        // The print dialog's "print to file".
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(print_to);
        return true;
    }
    QString save_path(const QString& title, const QString& file_name, const QString& filter) override {
        asked << title + QStringLiteral(" | ") + file_name + QStringLiteral(" | ") + filter;
        return save_to;
    }
    bool ask_yes_no(const QString& text, const QString& caption) override {
        asked << caption + QStringLiteral(": ") + text;
        return yes;
    }
    bool open_file(const QString& path) override {
        opened << path;
        return opens;
    }

    bool printer_set_up = false;
    QString print_to;  // empty: the print dialog is cancelled
    QString save_to;   // empty: the save dialog is cancelled
    bool yes = false;
    bool opens = true;  // false: no program on the desktop opens the file
    QStringList asked;
    QStringList opened;
};
