#pragma once
// MSF_cond: one condition grid as its window shows it, two columns (the row number, the display
// text), light blue for the marked row, the row heights of the grid's kind. It paints what
// ConditionGrids holds and reports clicks and double-clicks by list row.

#include "generator/condition_grid.h"

#include <QTableWidget>

namespace kavo {

inline constexpr QRgb kMarkedRowColour = qRgb(190, 230, 250);
inline constexpr QRgb kCurrentGridColour = qRgb(192, 255, 192);

class ConditionGridView : public QTableWidget {
    Q_OBJECT
public:
    // `text_width`: column 1's width in twips (4400 generator, 3500 sniper).
    ConditionGridView(int index, GridKind kind, int text_width, QWidget* parent = nullptr);

    int index() const { return index_; }
    // Paints the rows `change` names from `grid`; a change of the row count paints all of them.
    void show_change(const ConditionGrid& grid, const GridChange& change);
    void show_all(const ConditionGrid& grid);
    // As opened from a settings file, whose rows take their own heights until they are redrawn.
    void show_opened(const ConditionGrid& grid);
    bool row_is_blue(int r) const;  // list row r

signals:
    void row_clicked(int index, int r);
    void row_double_clicked(int index, int r);

private:
    void paint_row(const ConditionGrid& grid, int r, bool opened = false);

    int index_;
    GridKind kind_;
};

}  // namespace kavo
