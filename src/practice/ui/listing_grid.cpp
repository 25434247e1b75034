/*
 * Keeps a read-only table whose cells are made up front and then altered in place. The constructor
 * sets the columns from their descriptions, lay_out makes one item per cell, and the put, mark and
 * read methods work on those items, so lay_out has to run before them. Callers and signals count
 * rows from 1 while Qt's table counts from 0, and each method shifts by one where the two meet. A
 * row's mark is stored nowhere but in the background colour of its cells.
 */
#include "practice/ui/listing_grid.h"

#include "widgets/twips.h"

#include <QHeaderView>

namespace kavo {

namespace {

constexpr int kListingRowHeight = 370;

}  // namespace

ListingGrid::ListingGrid(const char* name, QList<ListingColumn> columns, QWidget* parent)
    : QTableWidget(0, int(columns.size()), parent), columns_(std::move(columns)) {
    setObjectName(QLatin1String(name));
    verticalHeader()->hide();
    // The style's own minimum could otherwise hold the rows taller than lay_out asks.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFixedHeight(to_pixels(kListingRowHeight));
    horizontalHeader()->setHighlightSections(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The marked row is the windows' own selection; Qt's would hide its colour.
    setSelectionMode(QAbstractItemView::NoSelection);
    for (int c = 0; c < columns_.size(); ++c) {
        auto* head = new QTableWidgetItem(QString::fromUtf16(columns_[c].heading));
        head->setTextAlignment(Qt::AlignCenter);
        setHorizontalHeaderItem(c, head);
        setColumnWidth(c, to_pixels(columns_[c].width));
    }
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) { emit row_clicked(row + 1); });
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit row_double_clicked(row + 1); });
}

void ListingGrid::lay_out(int rows) {
    clearContents();
    setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        setRowHeight(r, to_pixels(kListingRowHeight));
        for (int c = 0; c < columns_.size(); ++c) {
            // New items on each call, so texts and marks of an earlier listing are gone; setItem
            // gives the table their ownership.
            auto* cell = new QTableWidgetItem;
            cell->setTextAlignment(columns_[c].alignment | Qt::AlignVCenter);
            cell->setBackground(QColor(Qt::white));
            setItem(r, c, cell);
        }
    }
}

void ListingGrid::put_row(int r, const QStringList& texts) {
    // Surplus texts are dropped, and columns past a short list keep what they showed.
    for (int c = 0; c < columns_.size() && c < texts.size(); ++c) {
        if (QTableWidgetItem* cell = item(r - 1, c)) cell->setText(texts[c]);
    }
}

void ListingGrid::mark_row(int r, bool marked) {
    const QColor back = marked ? QColor(kListingMarkedColour) : QColor(Qt::white);
    for (int c = 0; c < columns_.size(); ++c) {
        if (QTableWidgetItem* cell = item(r - 1, c)) cell->setBackground(back);
    }
}

bool ListingGrid::row_marked(int r) const {
    // mark_row colours a row's cells alike, so the first one answers for the row; a row without
    // cells counts as unmarked.
    const QTableWidgetItem* cell = item(r - 1, 0);
    return cell && cell->background().color() == QColor(kListingMarkedColour);
}

QString ListingGrid::text(int r, int column) const {
    const QTableWidgetItem* cell = item(r - 1, column);
    return cell ? cell->text() : QString();
}

}  // namespace kavo
