#pragma once
// The condition grids: lists of strategy lines, each kept with its display text, that a window
// shows in its grid controls and a compile reads. The generator has seven, the day-trade sniper
// two; ConditionGrids is the window's whole grid state (its grids, the current one, the row being
// edited) and every grid command of both windows.

#include "generator/generator_line.h"
#include "strategy/program/strategy_program.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavo {

inline constexpr const char16_t* kDeleteRowQuestion = u"是否刪除此行?";
inline constexpr const char16_t* kClearGridQuestion = u"是否清除本欄所有程式?";
inline constexpr const char16_t* kGridFullMessage = u"本欄已達條件列數上限，無法再加入!!";
// The display text's separator between the tokens' texts.
inline constexpr char16_t kTextSeparator = kGeneratorTextSeparator;

enum class GridKind { Generator, Sniper };

struct ConditionRow {
    TokenLine line;  // the tokens joined by "|"
    QString text;    // their texts joined by "　"
    bool operator==(const ConditionRow&) const = default;
};

// Twips: 200, 400, 600 or 800 by the text's length in characters.
int condition_row_height(const QString& text, GridKind kind);
// Rows opened from a settings file: 30 characters a step in either window.
inline int opened_row_height(const QString& text) { return condition_row_height(text, GridKind::Generator); }
int grid_capacity(GridKind kind);  // 500, 100

// One grid. Rows are numbered from 1; insert_mark is the marked row or -1. A row's blue is its
// colour as painted, which a replacing send can clear while the row stays the insertion point.
struct ConditionGrid {
    QList<ConditionRow> rows;
    int insert_mark = -1;
    QList<bool> blue;  // one per row
    int row_count() const { return int(rows.size()); }
    QList<TokenLine> lines() const;
};

// Rows whose number, text or colour changed, for a partial repaint; empty when none.
struct GridChange {
    int grid = -1;
    int first = 0;  // list rows first..last
    int last = -1;
    bool all = false;  // the grid's row count changed: paint it afresh
};

class ConditionGrids {
public:
    ConditionGrids(int grid_count, GridKind kind);

    GridKind kind() const { return kind_; }
    int grid_count() const { return int(grids_.size()); }
    const ConditionGrid& grid(int i) const { return grids_[size_t(i)]; }
    int current_grid() const { return current_; }
    int edited_row() const { return edited_; }

    // Window load, 開新檔案 and 開啟舊檔 before it refills: every grid empty, grid 0 current.
    void reset();
    // A settings file's rows, painted white, marks and edit untouched (reset first).
    void fill(int i, QList<ConditionRow> rows);

    // A click on list row r (1-based) of grid i: marks it, or unmarks it when it is the blue one;
    // nothing on an empty grid.
    GridChange click(int i, int r);
    // A double-click on row r: first the click, then the row is the edit; gives the row to load
    // into the line editor, nothing on an empty grid or a row past its end.
    std::optional<ConditionRow> double_click(int i, int r);
    // The double-click's own step when its click has already been counted (a window whose grid
    // reports the click first): the row is the edit, grid i current, no colour changes.
    std::optional<ConditionRow> edit(int i, int r);

    enum class SendOutcome { Replaced, Appended, Inserted, Full };
    struct Sent {
        SendOutcome outcome;
        GridChange change;
    };
    // The line editor's line into the current grid: replaces the edited row, inserts before the
    // mark or appends. An edit whose row has gone appends; a full grid takes nothing (Full).
    Sent send(const ConditionRow& row);

    // 策略條件: grid i current, the edit ended.
    void choose(int i);
    // ▲ ▼ move the marked row with its mark; nothing without one or at the end.
    GridChange up(int i);
    GridChange down(int i);
    // 刪 and 清 ask first; these are the commands after a Yes. has_mark/has_rows tell whether
    // the question is asked at all.
    bool can_delete(int i) const { return grid(i).insert_mark != -1; }
    bool can_clear(int i) const { return grid(i).row_count() > 0; }
    GridChange remove_marked(int i);
    GridChange clear(int i);

private:
    void make_current(int i) { current_ = i; }
    ConditionGrid& at(int i) { return grids_[size_t(i)]; }

    GridKind kind_;
    std::vector<ConditionGrid> grids_;
    int current_ = 0;
    int edited_ = -1;
};

// A row built from the line editor's tokens and texts, and back: split at "|" and "　". Rows
// whose pieces do not pair (a text holding "　", a token holding "|") are refused when they come
// in, so every row splits back into its tokens with their own texts.
ConditionRow condition_row(const QStringList& tokens, const QStringList& texts);
QStringList row_tokens(const ConditionRow& row);
QStringList row_texts(const ConditionRow& row);
// True when the row's token line and text split into the same number of pieces, at most 200.
bool row_pairs(const ConditionRow& row);

}  // namespace kavo
