/*
 * Keeps the rows, marks and colours of a window's condition grids and carries out the commands on
 * them. Rows are numbered from 1 outside and stored from 0, hence the many "- 1" steps. A click
 * sets the insertion mark, an edit remembers a row number, and send uses these to replace, insert
 * or append in the current grid. In each grid, blue must stay as long as rows. Commands that
 * change something return the span of rows to repaint.
 */
#include "generator/condition_grid.h"

#include <utility>

namespace kavo {

namespace {

constexpr int kMaxRowTokens = 200;

}  // namespace

// A step is one display line's worth of characters. A generator text of 31 passes 30 and gets 400;
// a sniper text of 70 passes 3 * 23 = 69 and gets 800, the height for anything longer.
int condition_row_height(const QString& text, GridKind kind) {
    const int step = kind == GridKind::Generator ? 30 : 23;
    const int n = int(text.size());
    if (n <= step) return 200;
    if (n <= 2 * step) return 400;
    if (n <= 3 * step) return 600;
    return 800;
}

int grid_capacity(GridKind kind) { return kind == GridKind::Generator ? 500 : 100; }

QList<TokenLine> ConditionGrid::lines() const {
    QList<TokenLine> out;
    out.reserve(rows.size());
    for (const ConditionRow& r : rows) out << r.line;
    return out;
}

ConditionGrids::ConditionGrids(int grid_count, GridKind kind) : kind_(kind), grids_(size_t(grid_count)) {}

void ConditionGrids::reset() {
    for (ConditionGrid& g : grids_) g = ConditionGrid{};
    current_ = 0;
    edited_ = -1;
}

void ConditionGrids::fill(int i, QList<ConditionRow> rows) {
    ConditionGrid& g = at(i);
    // Sized before the move below, which empties the rows parameter.
    g.blue = QList<bool>(rows.size(), false);
    g.rows = std::move(rows);
    g.insert_mark = -1;
}

GridChange ConditionGrids::click(int i, int r) {
    ConditionGrid& g = at(i);
    if (g.rows.isEmpty() || r < 1 || r > g.row_count()) return {};
    // The change spans the whole grid because marking one row takes the blue off any other.
    GridChange change{i, 1, g.row_count(), false};
    // The colour decides, not the mark: a marked row whose blue was cleared by a replacing send is
    // marked again by a click.
    if (g.blue[r - 1]) {
        g.blue[r - 1] = false;
        g.insert_mark = -1;
    } else {
        for (bool& b : g.blue) b = false;
        g.blue[r - 1] = true;
        g.insert_mark = r;
    }
    make_current(i);
    return change;
}

std::optional<ConditionRow> ConditionGrids::double_click(int i, int r) {
    const ConditionGrid& g = grid(i);
    if (g.rows.isEmpty() || r < 1 || r > g.row_count()) return std::nullopt;
    // On a row already blue this click unmarks it; the row still becomes the edit.
    click(i, r);
    return edit(i, r);
}

std::optional<ConditionRow> ConditionGrids::edit(int i, int r) {
    const ConditionGrid& g = grid(i);
    if (g.rows.isEmpty() || r < 1 || r > g.row_count()) return std::nullopt;
    edited_ = r;
    make_current(i);
    return g.rows[r - 1];
}

ConditionGrids::Sent ConditionGrids::send(const ConditionRow& row) {
    ConditionGrid& g = at(current_);
    // edited_ is a bare row number and is applied to the grid that is current now.
    if (edited_ != -1 && edited_ <= g.row_count()) {
        const int k = edited_;
        g.rows[k - 1] = row;
        // insert_mark stays. After a double-click on an unmarked row 3, the first send replaces
        // row 3 and the next one inserts before it.
        g.blue[k - 1] = false;
        edited_ = -1;
        return {SendOutcome::Replaced, {current_, k, k, false}};
    }
    // The edited row is gone (刪 or 清, or a shorter grid made current): the line is a new one.
    edited_ = -1;
    // Tested after the replacement, so a row of a full grid can still be edited.
    if (g.row_count() >= grid_capacity(kind_)) return {SendOutcome::Full, {}};
    if (g.insert_mark == -1) {
        g.rows.append(row);
        g.blue.append(false);
        return {SendOutcome::Appended, {current_, g.row_count(), g.row_count(), true}};
    }
    // With m = 3 the new row goes to index 2 and becomes row 3; the old row 3 is now row 4, and
    // rows 3 to the end are reported.
    const int m = g.insert_mark;
    g.rows.insert(m - 1, row);
    g.blue.insert(m - 1, false);
    // The row that was marked has moved down one with its blue, which goes together with the mark.
    for (int j = m - 1; j < g.blue.size(); ++j) g.blue[j] = false;
    g.insert_mark = -1;
    return {SendOutcome::Inserted, {current_, m, g.row_count(), true}};
}

void ConditionGrids::choose(int i) {
    make_current(i);
    edited_ = -1;
}

// With the mark on row 3, indexes 1 and 2 are swapped, the mark becomes 2 and rows 2 to 3 are
// reported.
GridChange ConditionGrids::up(int i) {
    ConditionGrid& g = at(i);
    const int m = g.insert_mark;
    if (m == -1 || m == 1) return {};
    make_current(i);
    std::swap(g.rows[m - 2], g.rows[m - 1]);
    g.blue[m - 1] = false;
    g.blue[m - 2] = true;
    g.insert_mark = m - 1;
    return {i, m - 1, m, false};
}

GridChange ConditionGrids::down(int i) {
    ConditionGrid& g = at(i);
    const int m = g.insert_mark;
    // The last row has nothing below to swap with.
    if (m == -1 || m == g.row_count()) return {};
    make_current(i);
    std::swap(g.rows[m - 1], g.rows[m]);
    g.blue[m - 1] = false;
    g.blue[m] = true;
    g.insert_mark = m + 1;
    return {i, m, m + 1, false};
}

// The rows below move up one number, so the grid is painted afresh, without a mark or blue.
GridChange ConditionGrids::remove_marked(int i) {
    ConditionGrid& g = at(i);
    if (g.insert_mark == -1) return {};
    make_current(i);
    g.rows.removeAt(g.insert_mark - 1);
    g.blue = QList<bool>(g.rows.size(), false);
    g.insert_mark = -1;
    return {i, 1, g.row_count(), true};
}

GridChange ConditionGrids::clear(int i) {
    ConditionGrid& g = at(i);
    if (g.rows.isEmpty()) return {};
    make_current(i);
    g = ConditionGrid{};
    // first 1 and last 0 make an empty span; all tells the window to repaint.
    return {i, 1, 0, true};
}

ConditionRow condition_row(const QStringList& tokens, const QStringList& texts) {
    return {tokens.join(u'|'), texts.join(kTextSeparator)};
}

QStringList row_tokens(const ConditionRow& row) { return row.line.split(u'|'); }

QStringList row_texts(const ConditionRow& row) { return row.text.split(kTextSeparator); }

// Counts separators, as n of them split into n + 1 pieces. An empty string counts as one piece,
// which is also what split gives.
bool row_pairs(const ConditionRow& row) {
    const qsizetype tokens = row.line.count(u'|') + 1;
    return tokens <= kMaxRowTokens && tokens == row.text.count(kTextSeparator) + 1;
}

}  // namespace kavo
