/*
 * Builds the report controls inside a frame and joins them to model_, which is handed this object
 * as its view. Button clicks, report choices and timer ticks go to the model; the show methods put
 * a state, the names or a table into the controls. The model is constructed before build makes
 * those controls, so nothing may be shown until build has run. Places are kept in twips, while
 * column widths are fitted in pixels anew for each table.
 */
#include "messages/ui/report_panel_view.h"

#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace kavo {

namespace report_panel_view_detail {

// The grid stands at its design place; only its height follows the window.
constexpr int kGridLeft = 120;
// The row above ends at 60 + 315 = 375 twips, so the grid starts 45 below the button.
constexpr int kGridTop = 420;
constexpr int kGridWidth = 3675;
constexpr int kGridDesignHeight = 4215;
constexpr int kGridBottomMargin = 60;
// Four columns fit the grid's width.
constexpr int kColumnWidth = 900;

// Setting a style sheet replaces the former one whole, so both strings must carry the border and
// the radius.
QString lamp_style(bool running) {
    return running ? QStringLiteral("QLabel { background: rgb(255,0,0); border: 1px solid black; border-radius: 6px; }")
                   : QStringLiteral("QLabel { background: rgb(255,255,255); border: 1px solid black; border-radius: 6px; }");
}

// Every column as wide as its widest text; what the grid has left beside its vertical scroll bar
// goes to the columns evenly, and a table wider than the grid scrolls sideways.
void fit_columns(QTableWidget& grid) {
    grid.resizeColumnsToContents();
    // The scroll bar's width is taken off even while the bar is hidden, so its appearing does not
    // cover the last column.
    const int room = grid.width() - 2 * grid.frameWidth() -
                     grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid.verticalScrollBar());
    int total = 0;
    for (int column = 0; column < grid.columnCount(); ++column) total += grid.columnWidth(column);
    // The count is tested before the division below: without columns the total is 0 and would not
    // stop a grid with room.
    if (grid.columnCount() == 0 || total >= room) return;
    // Whole pixels only: with 230 of room and three columns totalling 180, each gains 16 and 2
    // pixels stay blank.
    const int extra = (room - total) / grid.columnCount();
    for (int column = 0; column < grid.columnCount(); ++column) {
        grid.setColumnWidth(column, grid.columnWidth(column) + extra);
    }
}

}  // namespace report_panel_view_detail

using namespace report_panel_view_detail;

ReportPanelView::ReportPanelView(ReportPanelViewSetup setup, QWidget& frame)
    : QObject(&frame), setup_(std::move(setup)), model_(setup_.panel, *this) {
    setObjectName(QStringLiteral("ReportPanelView"));
    build(frame);
}

ReportPanelView::~ReportPanelView() = default;

// The grid's and the list's looks come with the frame's sheet (the main window's P_rep), given
// before them.
void ReportPanelView::build(QWidget& frame) {
    c_.C_rep = new QPushButton(QString::fromUtf16(kReportSwitchOnCaption), &frame);
    c_.C_rep->setObjectName(QStringLiteral("C_rep"));
    c_.C_rep->setFont(ming_font(9));
    c_.C_rep->setGeometry(twips_dropped(60, 60, 1335, 315));
    c_.C_rep->setEnabled(false);

    c_.Cb_rep = new QComboBox(&frame);
    c_.Cb_rep->setObjectName(QStringLiteral("Cb_rep"));
    c_.Cb_rep->setEditable(false);
    c_.Cb_rep->setFont(ming_font(9));
    c_.Cb_rep->setGeometry(twips_dropped(1380, 60, 2175, 300));

    c_.Shp3 = new QLabel(&frame);
    c_.Shp3->setObjectName(QStringLiteral("Shp3"));
    c_.Shp3->setGeometry(twips_dropped(3600, 120, 255, 195));
    c_.Shp3->setStyleSheet(lamp_style(false));

    c_.MSF1 = new QTableWidget(kReportGridRows, kReportGridColumns, &frame);
    c_.MSF1->setObjectName(QStringLiteral("MSF1"));
    c_.MSF1->horizontalHeader()->hide();
    c_.MSF1->verticalHeader()->hide();
    // Lowers the smallest row height allowed, so that the style's own minimum does not bind the
    // height set next.
    c_.MSF1->verticalHeader()->setMinimumSectionSize(1);
    // Fractions of a pixel are dropped, so a very small height could come to 0 and hide the rows;
    // 1 is the least.
    c_.MSF1->verticalHeader()->setDefaultSectionSize(std::max(1, to_pixels(setup_.row_height_twips, PixelFraction::dropped)));
    c_.MSF1->horizontalHeader()->setDefaultSectionSize(to_pixels(kColumnWidth, PixelFraction::dropped));
    c_.MSF1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c_.MSF1->setGeometry(twips_dropped(kGridLeft, kGridTop, kGridWidth, kGridDesignHeight));
    // Needs the geometry set just before, as the room is measured from the grid's width.
    fit_columns(*c_.MSF1);

    c_.Timer6 = new QTimer(this);
    c_.Timer6->setObjectName(QStringLiteral("Timer6"));

    connect(c_.C_rep, &QPushButton::clicked, this, [this] { model_.switch_clicked(); });
    // activated comes only from the user's choice, so refilling the list in show_names does not
    // ask the model for a report.
    connect(c_.Cb_rep, &QComboBox::activated, this, [this](int index) { model_.report_chosen(c_.Cb_rep->itemText(index)); });
    connect(c_.Timer6, &QTimer::timeout, this, [this] { model_.refresh_tick(); });
}

void ReportPanelView::enable_report_button(bool enabled) { c_.C_rep->setEnabled(enabled); }

// Reads the frame's height at the time of the call, so it must be called again once the frame has
// a new size.
void ReportPanelView::place_grid(double height_twips) {
    // The window's rule makes the grid reach about 1000 twips below the window; it ends with the
    // panel instead, so that its last rows and its frame show.
    const double room = c_.MSF1->parentWidget()->height() * kTwipsPerPixel - kGridTop - kGridBottomMargin;
    // If the frame gives 4500 twips, the room is 4500 - 420 - 60 = 4020: a request for 4215 is cut
    // to 4020, one for 3900 is kept.
    c_.MSF1->setGeometry(twips_dropped(kGridLeft, kGridTop, kGridWidth, std::min(height_twips, room)));
}

void ReportPanelView::show_switch(bool receiving) {
    c_.C_rep->setText(QString::fromUtf16(receiving ? kReportSwitchOffCaption : kReportSwitchOnCaption));
}

void ReportPanelView::show_lamp(bool running) { c_.Shp3->setStyleSheet(lamp_style(running)); }

void ReportPanelView::show_names(const QStringList& entries) {
    c_.Cb_rep->clear();
    c_.Cb_rep->addItems(entries);
    // Filling an empty combo box makes its first entry current; -1 shows none until one is picked.
    c_.Cb_rep->setCurrentIndex(-1);
}

void ReportPanelView::show_table(const ReportTable& table) {
    QTableWidget& grid = *c_.MSF1;
    // Deletes the old items. The loop skips empty texts, so without this a cell now empty would
    // keep its former text.
    grid.clearContents();
    grid.setColumnCount(table.columns);
    grid.setRowCount(table.rows);
    for (int row = 0; row < table.rows; ++row) {
        for (int column = 0; column < table.columns; ++column) {
            const QString text = table.text(row, column);
            if (text.isEmpty()) continue;
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignCenter);
            // The grid takes ownership of the item.
            grid.setItem(row, column, item);
        }
    }
    fit_columns(grid);
}

void ReportPanelView::set_refresh_interval(int milliseconds) {
    // Zero or less means no refresh; a positive interval restarts a timer already running,
    // counting from now.
    if (milliseconds <= 0) {
        c_.Timer6->stop();
        return;
    }
    c_.Timer6->start(milliseconds);
}

}  // namespace kavo
