#pragma once
// The optimisation list of the back-test window: up to six rows of text, row i driving sys<i>
// in the loop inside those of rows 1 to i - 1. The list holds text only; the sweep reads it.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace kavo {

inline constexpr int kOptimisationRowsMax = 6;

inline constexpr char16_t kTooManyOptimisationRows[] = u"最佳化搜尋迴圈最多為6層!!";
inline constexpr char16_t kOptimisationNotANumber[] = u"輸入錯誤，非數字內容!!";

// Start, end and step, each value operator operand. A value or operand is a number or a level
// reference "上<k>層"; an operand of exactly "0" means no operation. Texts stay as typed.
struct OptimisationRow {
    // The positions of the row editor's exchange, dialog_params(0) to (8).
    enum Field : int {
        start_value,
        start_operator,
        start_operand,
        end_value,
        end_operator,
        end_operand,
        step_value,
        step_operator,
        step_operand,
    };
    static constexpr int kFields = 9;

    // A new row as the editor offers it: 1 + 0 To 1 + 0 Step 1 + 0.
    std::array<QString, kFields> fields{QStringLiteral("1"), QStringLiteral("+"), QStringLiteral("0"),
                                        QStringLiteral("1"), QStringLiteral("+"), QStringLiteral("0"),
                                        QStringLiteral("1"), QStringLiteral("+"), QStringLiteral("0")};

    const QString& operator[](Field f) const { return fields[size_t(f)]; }
    QString& operator[](Field f) { return fields[size_t(f)]; }
    friend bool operator==(const OptimisationRow&, const OptimisationRow&) = default;
};

// The row editor's test of its six typed boxes, in its order: start, end and step value, then
// start, end and step operand. A box passes when it reads as a number or begins with "上".
// The first that fails, or nothing when all pass.
std::optional<OptimisationRow::Field> first_rejected_field(const OptimisationRow& row);

// "sys<i>= <start> To <end> Step <step>", each bound followed by its operator and operand
// unless the operand is exactly "0".
QString optimisation_entry_text(int position, const OptimisationRow& row);

// The rows in use, 1 to count, and the list buttons' changes of them. Positions count from 1.
class OptimisationList {
public:
    int count() const { return int(rows_.size()); }
    const OptimisationRow& row(int position) const { return rows_[size_t(position - 1)]; }
    const std::vector<OptimisationRow>& rows() const { return rows_; }

    // 新增: with six rows already, the message to show instead of the editor.
    std::optional<QString> refuse_add() const;
    // Appends an accepted row; false, changing nothing, when the list is full.
    bool add(const OptimisationRow& row);
    // 修改, 刪除, 上移, 下移 on the selected row; a position outside the list changes nothing.
    void replace(int position, const OptimisationRow& row);
    void remove(int position);
    void move_up(int position);
    void move_down(int position);
    // 清除.
    void clear() { rows_.clear(); }

    // The entries of List1, row order.
    QStringList entries() const;

private:
    bool in_use(int position) const { return position >= 1 && position <= count(); }
    std::vector<OptimisationRow> rows_;
};

}  // namespace kavo
