/*
 * Shows a condition grid as a read-only table of two columns, row number and text, and reports
 * clicks as signals carrying the grid's index and row. The full, opened and partial refreshes all
 * set the row count first and then go through paint_row. Rows count from 1 in the grid and the
 * signals but from 0 in the table, hence the shifts by one.
 */
#include "generator/ui/condition_grid_view.h"

#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace kavo {

ConditionGridView::ConditionGridView(int index, GridKind kind, int text_width, QWidget* parent)
    : QTableWidget(0, 2, parent), index_(index), kind_(kind) {
    setObjectName(QStringLiteral("MSF_cond%1").arg(index));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setColumnWidth(0, to_pixels(300));
    setColumnWidth(1, to_pixels(text_width));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
    setFont(ming_font(9));
    // The double-click's first click arrives as a click, as the grid's own control sends it.
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) { emit row_clicked(index_, row + 1); });
    connect(this, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { emit row_double_clicked(index_, row + 1); });
}

// Row r must already exist in the table, as callers ensure through setRowCount.
void ConditionGridView::paint_row(const ConditionGrid& grid, int r, bool opened) {
    const QColor back = grid.blue[r - 1] ? QColor(kMarkedRowColour) : QColor(Qt::white);
    const QString texts[2] = {QString::number(r), grid.rows[r - 1].text};
    for (int c = 0; c < 2; ++c) {
        QTableWidgetItem* cell = item(r - 1, c);
        // Cells are created on first use and reused afterwards; setItem hands ownership to the
        // table.
        if (!cell) {
            cell = new QTableWidgetItem;
            setItem(r - 1, c, cell);
        }
        cell->setText(texts[c]);
        cell->setBackground(back);
    }
    const QString& text = grid.rows[r - 1].text;
    setRowHeight(r - 1, to_pixels(opened ? opened_row_height(text) : condition_row_height(text, kind_)));
}

void ConditionGridView::show_all(const ConditionGrid& grid) {
    setRowCount(grid.row_count());
    for (int r = 1; r <= grid.row_count(); ++r) paint_row(grid, r);
}

// Differs from show_all only in taking heights from opened_row_height.
void ConditionGridView::show_opened(const ConditionGrid& grid) {
    setRowCount(grid.row_count());
    for (int r = 1; r <= grid.row_count(); ++r) paint_row(grid, r, true);
}

void ConditionGridView::show_change(const ConditionGrid& grid, const GridChange& change) {
    // Changes to other grids are ignored, so one change may be offered to several views.
    if (change.grid != index_) return;
    if (change.all || rowCount() != grid.row_count()) {
        setRowCount(grid.row_count());
    }
    // Clamped to existing rows: a change of 0 to 9 on a three-row grid repaints 1 to 3.
    for (int r = std::max(1, change.first); r <= std::min(change.last, grid.row_count()); ++r) paint_row(grid, r);
}

// Reads the colour paint_row last set, not the grid; an unpainted or missing row counts as not
// blue.
bool ConditionGridView::row_is_blue(int r) const {
    const QTableWidgetItem* cell = item(r - 1, 0);
    return cell && cell->background().color() == QColor(kMarkedRowColour);
}

}  // namespace kavo
