#pragma once
// Spreadsheet workbooks as the exports build them, cell by cell at addresses such as "B12", and
// written as .xlsx files. The exports once drove a running spreadsheet program; the same steps
// here fill a workbook in memory that is then written to the file the user chose.

#include "common/result.h"

#include <QString>
#include <QStringView>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <variant>

namespace kavo {

struct CellRef {
    int row = 0;     // 0 for row 1
    int column = 0;  // 0 for column A
    friend auto operator<=>(const CellRef&, const CellRef&) = default;
};
// "A1" to "XFD1048576", letters in either case.
std::optional<CellRef> parse_cell_address(QStringView address);
// 0 -> "A", 26 -> "AA".
QString column_letters(int column);

class Worksheet {
public:
    using Value = std::variant<QString, double>;

    explicit Worksheet(QString name) : name_(std::move(name)) {}
    const QString& name() const { return name_; }

    // An empty text leaves the cell blank, as setting an empty value does.
    Status set(QStringView address, const QString& text);
    Status set(QStringView address, double number);
    // Fits the widths of whole columns "A:D" to what they hold now.
    Status fit_columns(QStringView range);

    const std::map<CellRef, Value>& cells() const { return cells_; }
    const Value* cell(QStringView address) const;
    // Widths in characters of the standard font, of the columns that were fitted.
    const std::map<int, double>& widths() const { return widths_; }

private:
    Status put(QStringView address, Value value);

    QString name_;
    std::map<CellRef, Value> cells_;
    std::map<int, double> widths_;
};

// The width in characters that a text takes: a wide East Asian character takes two.
double text_columns(const QString& text);

class Workbook {
public:
    // A new sheet goes before the others, as in the spreadsheet program: it becomes the first.
    // A name that the spreadsheet program refuses (empty, longer than 31 characters, holding one
    // of []:*?/\ or already taken, whatever its case) fails.
    Result<Worksheet*> add_sheet(const QString& name);
    const std::deque<Worksheet>& sheets() const { return sheets_; }

    // Writes the sheets in their order to `host_path` as an .xlsx file; the file is replaced only
    // when the whole workbook was written.
    Status write(const QString& host_path) const;

private:
    std::deque<Worksheet> sheets_;
};

}  // namespace kavo
