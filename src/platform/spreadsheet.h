#pragma once
// Spreadsheet workbooks as the exports build them, cell by cell at addresses such as "B12", and
// written as .xlsx files. The exports once drove a running spreadsheet program; the same steps
// here fill a workbook in memory that is then written to the file the user chose.

#include "common/result.h"

#include <QString>
#include <QStringView>
#include <cstdint>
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

// The fill colours of the spreadsheet program's default palette, by colour index 1 to 56, as
// RGB; an index outside them fails with ErrorKind::InvalidArgument.
inline constexpr int kPaletteColours = 56;
Result<uint32_t> palette_colour(int colour_index);

class Worksheet {
public:
    using Value = std::variant<QString, double>;
    struct Cell {
        Value value;             // an empty text: a blank cell
        QString number_format;   // of a number, "#,##0.00"; empty for the general format
        int fill = 0;            // the palette's colour index; 0 for none
    };

    explicit Worksheet(QString name) : name_(std::move(name)) {}
    const QString& name() const { return name_; }

    // An empty text leaves the cell blank, as setting an empty value does. A cell keeps its fill
    // whatever its value.
    Status set(QStringView address, const QString& text);
    // `number_format` is the spreadsheet program's format code ("$#,##0.00", "0.00%").
    Status set(QStringView address, double number, const QString& number_format = {});
    Status set_fill(QStringView address, int colour_index);
    // Fits the widths of whole columns "A:D" to what they show now.
    Status fit_columns(QStringView range);

    // The cells that hold a value or a fill.
    const std::map<CellRef, Cell>& cells() const { return cells_; }
    const Cell* cell(QStringView address) const;
    // Widths in characters of the standard font, of the columns that were fitted.
    const std::map<int, double>& widths() const { return widths_; }

private:
    Result<Cell*> place(QStringView address);

    QString name_;
    std::map<CellRef, Cell> cells_;
    std::map<int, double> widths_;
};

// A number as the format code shows it, roughly: a literal prefix and suffix, thousands, the
// decimals, and a percentage times 100 ("0.00%": 0.5 -> "50.00%").
QString formatted_number(double number, const QString& number_format);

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
