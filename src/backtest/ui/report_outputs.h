#pragma once
// The report's outputs to the machine: the printer or a PDF file, and the files of the
// spreadsheet exports. The dialogs they need are reached through ReportDialogs so that tests can
// answer them.

#include "common/notifier.h"
#include "common/result.h"
#include "platform/virtual_drive.h"

#include <QImage>
#include <QString>

class QPrinter;
class QWidget;

namespace kavo {

class ReportDialogs {
public:
    virtual ~ReportDialogs() = default;
    // Whether a printer is set up on this machine.
    virtual bool has_printer() = 0;
    // The print dialog for `printer`; false when cancelled.
    virtual bool choose_printer(QPrinter& printer) = 0;
    // A save dialog: the chosen host path, on the system's drives; empty when cancelled.
    virtual QString save_path(const QString& title, const QString& file_name, const QString& filter) = 0;
    // A question box with a question icon and the buttons 是 and 否; true for 是.
    virtual bool ask_yes_no(const QString& text, const QString& caption) = 0;
    // Shows a written file in the program the desktop opens it with; false when none does.
    virtual bool open_file(const QString& path) = 0;
};

// Where the reports are saved: the save dialog opens in `folder` ("c:\mirvap", the install
// folder) and takes a file on the system's drives only, as every other file of the system is.
struct ReportFolder {
    const DriveMapper* drives = nullptr;
    QString folder;
};

// The message for a file chosen off the drives, `host_path` as the dialog gave it.
QString off_the_drives_message(const QString& host_path);

class QtReportDialogs : public ReportDialogs {
public:
    // A file chosen off the drives is told through `notifier`, and the dialog opens again.
    QtReportDialogs(QWidget* parent, ReportFolder where, Notifier& notifier)
        : parent_(parent), where_(std::move(where)), notifier_(notifier) {}
    bool has_printer() override;
    bool choose_printer(QPrinter& printer) override;
    QString save_path(const QString& title, const QString& file_name, const QString& filter) override;
    bool ask_yes_no(const QString& text, const QString& caption) override;
    bool open_file(const QString& path) override;

private:
    QWidget* parent_;
    ReportFolder where_;
    Notifier& notifier_;
};

// `path` with `suffix` (".pdf") unless it ends in it already, in any case.
QString with_suffix(const QString& path, const QString& suffix);

// Paints `image` on one page at its own size from the page's top-left corner, smaller only when
// the page is smaller. A landscape page, since the report is wider than high.
Status paint_report_page(QPrinter& printer, const QImage& image);
// The image as one page of a PDF file at `host_path`; the file is replaced only when the whole
// document was written.
Status write_report_pdf(const QImage& image, const QString& host_path);

// Shows a written file; when no program opens it, tells through `notifier` where it was saved.
void show_written_file(const QString& path, ReportDialogs& dialogs, Notifier& notifier);

// 列印績效報表: on the printer chosen in the print dialog, or, with no printer set up, into the PDF
// file chosen in a save dialog. A failure is told through `notifier`; a cancel does nothing.
void print_report(const QImage& image, ReportDialogs& dialogs, Notifier& notifier);

}  // namespace kavo
