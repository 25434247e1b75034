/*
 * Lets the user choose report columns, arrange them and give them sort directions, then shows the
 * resulting rows in a grid. The column buttons and the list buttons change columns_, and the list
 * box is rebuilt from it after a change, so the box is a view and holds no state of its own apart
 * from the selection. Generating a report opens the working data base, stores the result in
 * report_ and fills the grid from it. Export and the double-click on a row then work from report_,
 * so report and grid have to be replaced together.
 */
#include "backtest/ui/optimisation_analysis_window.h"

#include "backtest/ui/report_outputs.h"
#include "common/basic_number.h"
#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"
#include "widgets/twips.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace kavo {

namespace {

// The grid has the full number of columns however few are chosen. fill_grid reads a heading and a
// cell for each of them, so a report row must hold at least this many cells.
constexpr int kGridColumns = kReportColumnLimit;
// Counts the two heading rows: build passes 35 - 2 = 33 data rows, and lay_out_grid adds the two
// again.
constexpr int kEmptyGridRows = 35;

// Several buttons may share one object name; the figure and parameter buttons are told apart by
// the "index" property set after this call. The rectangle is already in pixels, and the parent
// owns the button.
QPushButton* button(QWidget* parent, const QString& name, const QString& text, const QRect& r) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(r);
    return b;
}

QLabel* label(QWidget* parent, const QString& text, const QRect& r) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(r);
    return l;
}

}  // namespace

OptimisationAnalysisWindow::OptimisationAnalysisWindow(OptimisationWindowSetup setup, QWidget* parent)
    : QWidget(parent, form_flags(FormBorder::window)), setup_(std::move(setup)) {
    build();
}

OptimisationAnalysisWindow::~OptimisationAnalysisWindow() = default;

// A notifier from the setup is used but not owned. Otherwise a message box notifier is made on
// first need and kept, so the returned reference stays good as long as the window lives.
Notifier& OptimisationAnalysisWindow::notifier() {
    if (setup_.notifier) return *setup_.notifier;
    if (!own_notifier_) own_notifier_ = std::make_unique<MessageBoxNotifier>(this);
    return *own_notifier_;
}

// Works like notifier(), which it calls to equip its own dialogs. own_report_dialogs_ is declared
// after own_notifier_ and members are destroyed in reverse order, so the dialogs go before the
// notifier they were given.
ReportDialogs& OptimisationAnalysisWindow::report_dialogs() {
    if (setup_.report_dialogs) return *setup_.report_dialogs;
    if (!own_report_dialogs_) own_report_dialogs_ = std::make_unique<QtReportDialogs>(this, setup_.report_folder, notifier());
    return *own_report_dialogs_;
}

// Runs once, from the constructor. The pointers in c_ do not own their widgets; the Qt parent
// does. The controls are made before the connections at the end, because those need the pointers
// as senders.
void OptimisationAnalysisWindow::build() {
    setObjectName(QStringLiteral("F_optm2"));
    setWindowTitle(QStringLiteral("最佳化結果分析"));
    setFixedSize(to_pixels(20700), to_pixels(8150));

    label(this, QStringLiteral("------------------ 欄位選擇 ------------------"), twips(120, 120, 3900, 270))
        ->setAlignment(Qt::AlignCenter);
    // The position in this list is the group number that goes into the button index below, so
    // reordering the captions would put them on the wrong figures.
    static const char16_t* const kGroups[kStatsKinds] = {u"全部", u"多單", u"空單"};
    for (int fig = 1; fig <= kStatsFigures; ++fig) {
        // Figures count from 1, as figure_table is indexed, while the label and button arrays
        // count from 0. Figure 1 sits at 420 twips and figure 25 at 420 + 300 * 24 = 7620.
        const double top = 420 + 300 * (fig - 1);
        QLabel* l = label(this, QString::fromUtf16(figure_table()[size_t(fig)].caption), twips(120, top, 1800, 280));
        l->setObjectName(QStringLiteral("L_col"));
        c_.figure_labels[size_t(fig - 1)] = l;
        for (int group = 0; group < kStatsKinds; ++group) {
            // The buttons are numbered group by group. With 25 figures, figure 3 of group 2 gets 2
            // * 25 + 3 - 1 = 52, and figure_column has to read the number in the same way.
            const int n = group * kStatsFigures + fig - 1;
            QPushButton* b = button(this, QStringLiteral("C_col"), QString::fromUtf16(kGroups[group]),
                                    twips(1950 + 650 * group, top, 630, 280));
            b->setProperty("index", n);
            c_.figures[size_t(n)] = b;
            connect(b, &QPushButton::clicked, this, [this, n] { add_column(figure_column(n)); });
        }
    }
    for (int n = 0; n < kParameterButtons; ++n) {
        const ReportColumn column = parameter_column(n);
        QPushButton* b = button(this, QStringLiteral("C_par"), column.caption, twips(4150, 420 + 450 * n, 1250, 400));
        b->setProperty("index", n);
        c_.parameters[size_t(n)] = b;
        // The column is copied into the handler because the local one ends with this turn of the
        // loop.
        connect(b, &QPushButton::clicked, this, [this, column] { add_column(column); });
    }

    label(this, QStringLiteral("報表顯示欄位"), twips(5550, 120, 3000, 270));
    c_.list = new QListWidget(this);
    c_.list->setObjectName(QStringLiteral("List1"));
    c_.list->setGeometry(twips(5550, 420, 3000, 4150));
    c_.ascending = button(this, QStringLiteral("C_inc"), QStringLiteral("升冪"), twips(5550, 4650, 720, 360));
    c_.descending = button(this, QStringLiteral("C_desc"), QStringLiteral("降冪"), twips(6310, 4650, 720, 360));
    c_.unsorted = button(this, QStringLiteral("C_none"), QStringLiteral("無"), twips(7070, 4650, 720, 360));
    c_.remove = button(this, QStringLiteral("C_del"), QStringLiteral("刪除"), twips(7830, 4650, 720, 360));
    c_.clear = button(this, QStringLiteral("C_cls"), QStringLiteral("清除"), twips(5550, 5070, 720, 360));
    c_.up = button(this, QStringLiteral("C_up"), QStringLiteral("↑"), twips(6310, 5070, 720, 360));
    c_.down = button(this, QStringLiteral("C_down"), QStringLiteral("↓"), twips(7070, 5070, 720, 360));

    label(this, QStringLiteral("顯示筆數  前"), twips(5550, 5700, 1150, 300));
    c_.row_count = new QLineEdit(QStringLiteral("30"), this);
    c_.row_count->setObjectName(QStringLiteral("T_recd"));
    c_.row_count->setGeometry(twips(6720, 5670, 800, 330));
    // The window watches the box from outside, so a plain QLineEdit is enough to notice the loss
    // of focus; see eventFilter.
    c_.row_count->installEventFilter(this);
    label(this, QStringLiteral("筆資料"), twips(7600, 5700, 900, 300));
    c_.start = button(this, QStringLiteral("C_start"), QStringLiteral("產生報表"), twips(5550, 6250, 1450, 450));
    c_.excel = button(this, QStringLiteral("C_excel"), QStringLiteral("輸出報表至Execl"), twips(7100, 6250, 1450, 450));

    c_.grid = new QTableWidget(this);
    c_.grid->setObjectName(QStringLiteral("MSF1"));
    c_.grid->setGeometry(twips(8700, 120, 11880, 7900));
    c_.grid->horizontalHeader()->hide();
    c_.grid->verticalHeader()->hide();
    // The style's own minimum height could otherwise stretch the low rows that lay_out_grid asks
    // for.
    c_.grid->verticalHeader()->setMinimumSectionSize(1);
    c_.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c_.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    c_.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    lay_out_grid(kEmptyGridRows - 2);

    // The three direction buttons work alike: without a selected entry they do nothing, and
    // afterwards they select the same entry again, as rebuilding the list drops the selection.
    connect(c_.ascending, &QPushButton::clicked, this, [this] {
        const int i = selected();
        if (i < 0) return;
        columns_.set_direction(i, QStringLiteral("升冪"));
        show_list(i);
    });
    connect(c_.descending, &QPushButton::clicked, this, [this] {
        const int i = selected();
        if (i < 0) return;
        columns_.set_direction(i, QStringLiteral("降冪"));
        show_list(i);
    });
    connect(c_.unsorted, &QPushButton::clicked, this, [this] {
        const int i = selected();
        if (i < 0) return;
        columns_.set_direction(i, QString());
        show_list(i);
    });
    // Nothing is selected after a removal, so a second click does not take away the neighbour that
    // moved into the gap.
    connect(c_.remove, &QPushButton::clicked, this, [this] {
        const int i = selected();
        if (i < 0) return;
        columns_.remove(i);
        show_list();
    });
    connect(c_.clear, &QPushButton::clicked, this, [this] {
        columns_.clear();
        show_list();
    });
    // The selection follows the index that move_up returns, so repeated clicks can keep moving one
    // entry. The down button does the same with move_down.
    connect(c_.up, &QPushButton::clicked, this, [this] {
        const int i = selected();
        if (i >= 0) show_list(columns_.move_up(i));
    });
    connect(c_.down, &QPushButton::clicked, this, [this] {
        const int i = selected();
        if (i >= 0) show_list(columns_.move_down(i));
    });
    connect(c_.start, &QPushButton::clicked, this, &OptimisationAnalysisWindow::generate);
    connect(c_.excel, &QPushButton::clicked, this, &OptimisationAnalysisWindow::export_report);
    connect(c_.grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { open_summary(row); });
}

// When columns_ refuses the column, its error text is shown and the list box is not rebuilt. After
// a successful addition no entry is selected.
void OptimisationAnalysisWindow::add_column(const ReportColumn& column) {
    if (Status added = columns_.add(column); !added) return notifier().message(added.error());
    show_list();
}

// Asks the items themselves, because Qt keeps the current row apart from the selection and a row
// can be current without being selected.
int OptimisationAnalysisWindow::selected() const {
    for (int i = 0; i < c_.list->count(); ++i) {
        if (c_.list->item(i)->isSelected()) return i;
    }
    return -1;
}

// Row i of the box shows entry i of columns_, which is why the result of selected() can be used
// directly as an index into columns_. An index outside the list, such as the default -1, leaves
// nothing selected.
void OptimisationAnalysisWindow::show_list(int select) {
    c_.list->clear();
    for (int i = 0; i < columns_.count(); ++i) c_.list->addItem(columns_.entry_text(i));
    if (select >= 0 && select < c_.list->count()) {
        c_.list->item(select)->setSelected(true);
        c_.list->setCurrentRow(select);
    }
}

// The number is not stored: generate hands over the text of the box itself. The delayed call uses
// the box as its context, so Qt drops it if the box is destroyed first.
bool OptimisationAnalysisWindow::check_row_count() {
    if (reads_as_number(c_.row_count->text())) return true;
    notifier().message(QStringLiteral("資料筆數必須為數字!!"));
    // After the focus change that called this has finished.
    QTimer::singleShot(0, c_.row_count, [box = c_.row_count] { box->setFocus(); });
    return false;
}

// The result of the check is not used here, and the event goes on to the line edit, which needs it
// to finish its own handling of the focus change.
bool OptimisationAnalysisWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == c_.row_count && event->type() == QEvent::FocusOut) check_row_count();
    return QWidget::eventFilter(watched, event);
}

// The data base is open for the length of this call; afterwards the grid, the export and the row
// lookup live on report_. The row count is passed on as typed text.
void OptimisationAnalysisWindow::generate() {
    if (columns_.count() == 0) return notifier().message(QStringLiteral("未輸入報表欄位!!"));
    if (!setup_.open_working) return;
    // A failure of the data base or of the count leaves the grid as it was.
    Result<db::Database> working = setup_.open_working();
    if (!working) return;
    Result<AnalysisReport> made = generate_analysis_report(*working, columns_.entries(), c_.row_count->text());
    if (!made) return;
    // report_ has to be set before fill_grid, which reads it. Grid row r + 2 stands for report row
    // r, and open_summary depends on that match.
    report_ = std::move(*made);
    fill_grid();
}

// data_rows leaves out the headings: 30 data rows give a grid of 32. Old items are removed first,
// so a shorter or empty report keeps no text from the one before.
void OptimisationAnalysisWindow::lay_out_grid(int data_rows) {
    c_.grid->clearContents();
    c_.grid->setColumnCount(kGridColumns);
    c_.grid->setRowCount(data_rows + 2);
    for (int c = 0; c < kGridColumns; ++c) c_.grid->setColumnWidth(c, to_pixels(1140));
    c_.grid->setRowHeight(0, to_pixels(300));
    c_.grid->setRowHeight(1, to_pixels(400));
    for (int r = 2; r < data_rows + 2; ++r) c_.grid->setRowHeight(r, to_pixels(300));
    // The two heading rows are not selectable.
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            item->setTextAlignment(Qt::AlignCenter);
            // The table takes ownership of the item. fill_grid writes to the heading items without
            // a null check, so both heading rows must be complete here.
            c_.grid->setItem(r, c, item);
        }
    }
}

// Needs a report in report_, which is read without a check. Painting is held back until the grid
// is complete, so that it does not repaint during the many single changes.
void OptimisationAnalysisWindow::fill_grid() {
    c_.grid->setUpdatesEnabled(false);
    lay_out_grid(report_->rows());
    for (int c = 0; c < kGridColumns; ++c) {
        c_.grid->item(0, c)->setText(report_->group_heading(c));
        c_.grid->item(1, c)->setText(report_->column_heading(c));
    }
    for (int r = 0; r < report_->rows(); ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            auto* item = new QTableWidgetItem(report_->cells[size_t(r)][size_t(c)]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Shifted by the two heading rows: report row 0 lands in grid row 2. open_summary
            // subtracts the same 2.
            c_.grid->setItem(r + 2, c, item);
        }
    }
    c_.grid->setUpdatesEnabled(true);
}

// Once a report exists, the file repeats that report, even if the column list was changed after it
// was generated. The data base is not read again.
void OptimisationAnalysisWindow::export_report() {
    // Before a report, the heads of the chosen columns alone.
    AnalysisReport shown;
    if (report_) {
        shown = *report_;
    } else {
        shown.columns = columns_.entries();
    }
    const QString chosen = report_dialogs().save_path(QStringLiteral("輸出報表至Execl"), QStringLiteral("最佳化結果分析.xlsx"),
                                                      QStringLiteral("Excel 活頁簿 (*.xlsx)"));
    // Without a path the export ends before a workbook is built.
    if (chosen.isEmpty()) return;
    const QString path = with_suffix(chosen, QStringLiteral(".xlsx"));
    Workbook book;
    Result<Worksheet*> sheet = book.add_sheet(QStringLiteral("Sheet1"));
    if (!sheet) return;
    // The path first reaches the workbook in write, so a sheet that could not be filled ends the
    // export before that.
    if (Status put = put_analysis_sheet(**sheet, shown); !put) return;
    if (Status written = book.write(path); !written) return notifier().message(written.error());
    show_written_file(path, report_dialogs(), notifier());
}

// Ignores double-clicks on the headings, on rows beyond the report and on the blank grid before
// the first report. With 30 report rows, grid rows 2 to 31 are accepted.
void OptimisationAnalysisWindow::open_summary(int row) {
    if (!report_ || row < 2 || row - 2 >= report_->rows()) return;
    const std::array<QString, kOptmParameters>& parameters = report_->parameters[size_t(row - 2)];
    // The summary open on this combination comes forward; one of another gives way to it.
    if (summary_ && summary_->summary().parameters != parameters) {
        summary_->close();
        // With WA_DeleteOnClose, close() deletes the window later, from the event loop, so the
        // QPointer would still be set here. Clearing it by hand lets the next block open the new
        // summary.
        summary_ = nullptr;
    }
    if (!summary_) {
        OptimisationSummaryWindow* opened = OptimisationSummaryWindow::load(setup_, parameters, this);
        if (!opened) return;
        // When the user closes the summary it is deleted and the QPointer turns null, so the next
        // double-click loads it afresh.
        opened->setAttribute(Qt::WA_DeleteOnClose);
        summary_ = opened;
        // A new summary is centred; one that is already open keeps the place the user gave it.
        summary_->show_centred();
    }
    // show() does nothing for a window that is already visible, so raising and activating are what
    // bring it forward.
    summary_->show();
    summary_->raise();
    summary_->activateWindow();
}

}  // namespace kavo
