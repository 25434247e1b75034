#include "platform/spreadsheet.h"

#include "common/basic_number.h"
#include "common/basic_text.h"
#include "platform/durable_file.h"

#include <QFile>
#include <QRegularExpression>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <memory>

namespace kavo {

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr int kMaxSheetName = 31;

bool is_letter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Letters "A" to "XFD" into a column number; -1 beyond the last column.
int read_column(QStringView letters) {
    if (letters.isEmpty() || letters.size() > 3) return -1;
    int column = 0;
    for (QChar c : letters) column = column * 26 + (c.toUpper().unicode() - u'A' + 1);
    return column <= kMaxColumns ? column - 1 : -1;
}

Error refused_address(QStringView address) {
    return fail(QStringLiteral("儲存格位址不對：\"%1\"").arg(address.toString()), ErrorKind::InvalidArgument);
}

bool double_width(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

QString shown_text(const Worksheet::Cell& cell) {
    if (const QString* text = std::get_if<QString>(&cell.value)) return *text;
    return formatted_number(std::get<double>(cell.value), cell.number_format);
}

// The default palette of the spreadsheet program, colour index 1 first.
constexpr std::array<uint32_t, kPaletteColours> kPalette{
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// A format code's literal text, its quotes and escapes taken off.
QString literal(QStringView part) {
    QString text;
    for (QChar c : part) {
        if (c != u'"' && c != u'\\') text += c;
    }
    return text;
}

struct WorkbookCloser {
    void operator()(lxw_workbook* book) const {
        if (book) workbook_close(book);
    }
};

Error workbook_error(const QString& path, const QString& why) {
    return fail(QStringLiteral("無法寫入檔案：%1（%2）").arg(path, why));
}

}  // namespace

std::optional<CellRef> parse_cell_address(QStringView address) {
    qsizetype split = 0;
    while (split < address.size() && is_letter(address[split])) ++split;
    const QStringView letters = address.first(split);
    const QStringView digits = address.sliced(split);
    if (digits.isEmpty() || digits.size() > 7 || digits[0] == u'0') return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), is_digit)) return std::nullopt;
    const int column = read_column(letters);
    const int row = digits.toInt();
    if (column < 0 || row < 1 || row > kMaxRows) return std::nullopt;
    return CellRef{row - 1, column};
}

QString column_letters(int column) {
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

double text_columns(const QString& text) {
    double width = 0;
    for (char32_t c : text.toUcs4()) width += double_width(c) ? 2 : 1;
    return width;
}

Result<uint32_t> palette_colour(int colour_index) {
    if (colour_index < 1 || colour_index > kPaletteColours)
        return fail(QStringLiteral("色彩索引不對：%1").arg(colour_index), ErrorKind::InvalidArgument);
    return kPalette[size_t(colour_index - 1)];
}

QString formatted_number(double number, const QString& number_format) {
    // Only the first section counts: the one of positive numbers, which the others resemble.
    const qsizetype section = number_format.indexOf(u';');
    const QStringView code = QStringView(number_format).first(section < 0 ? number_format.size() : section);
    qsizetype first = 0;
    while (first < code.size() && code[first] != u'#' && code[first] != u'0') ++first;
    if (first == code.size()) return double_text(number);
    qsizetype end = first;
    while (end < code.size() && QStringView(u"#0,.").contains(code[end])) ++end;
    const QString prefix = literal(code.first(first));
    const QString suffix = literal(code.sliced(end));
    const bool percent = suffix.contains(u'%') || prefix.contains(u'%');
    QString digits = format_number(percent ? number * 100 : number, code.sliced(first, end - first).toString());
    const bool negative = digits.startsWith(u'-');
    if (negative) digits.remove(0, 1);
    return (negative ? QStringLiteral("-") : QString()) + prefix + digits + suffix;
}

Result<Worksheet::Cell*> Worksheet::place(QStringView address) {
    const std::optional<CellRef> at = parse_cell_address(address);
    if (!at) return refused_address(address);
    return &cells_[*at];
}

Status Worksheet::set(QStringView address, const QString& text) {
    const std::optional<CellRef> at = parse_cell_address(address);
    if (!at) return refused_address(address);
    const auto it = cells_.find(*at);
    // A blank cell is kept only for its fill.
    if (text.isEmpty() && (it == cells_.end() || it->second.fill == 0)) {
        if (it != cells_.end()) cells_.erase(it);
        return {};
    }
    Cell& cell = cells_[*at];
    cell.value = text;
    cell.number_format.clear();
    return {};
}

Status Worksheet::set(QStringView address, double number, const QString& number_format) {
    Result<Cell*> cell = place(address);
    if (!cell) return cell.failure();
    (*cell)->value = number;
    (*cell)->number_format = number_format;
    return {};
}

Status Worksheet::set_fill(QStringView address, int colour_index) {
    if (Result<uint32_t> colour = palette_colour(colour_index); !colour) return colour.failure();
    Result<Cell*> cell = place(address);
    if (!cell) return cell.failure();
    (*cell)->fill = colour_index;
    return {};
}

const Worksheet::Cell* Worksheet::cell(QStringView address) const {
    const std::optional<CellRef> at = parse_cell_address(address);
    if (!at) return nullptr;
    const auto it = cells_.find(*at);
    return it == cells_.end() ? nullptr : &it->second;
}

Status Worksheet::fit_columns(QStringView range) {
    const qsizetype colon = range.indexOf(u':');
    const int first = read_column(colon < 0 ? range : range.first(colon));
    const int last = colon < 0 ? first : read_column(range.sliced(colon + 1));
    if (first < 0 || last < first || !std::all_of(range.begin(), range.end(), [](QChar c) { return is_letter(c) || c == u':'; }))
        return refused_address(range);
    for (int column = first; column <= last; ++column) {
        double widest = 0;
        for (const auto& [at, cell] : cells_) {
            if (at.column == column) widest = std::max(widest, text_columns(shown_text(cell)));
        }
        // An empty column keeps the standard width, as fitting leaves it in the spreadsheet program.
        if (widest > 0)
            widths_[column] = widest + 1;
        else
            widths_.erase(column);
    }
    return {};
}

Result<Worksheet*> Workbook::add_sheet(const QString& name) {
    const auto refused = [&](const char16_t* why) {
        return fail(QStringLiteral("工作表名稱不對：\"%1\"（%2）").arg(name, QString::fromUtf16(why)), ErrorKind::InvalidArgument);
    };
    if (name.isEmpty()) return refused(u"空白");
    if (name.toUcs4().size() > kMaxSheetName) return refused(u"超過 31 個字");
    if (name.contains(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")))) return refused(u"含有 []:*?/\\ 之一");
    for (const Worksheet& s : sheets_) {
        if (s.name().compare(name, Qt::CaseInsensitive) == 0) return refused(u"名稱已用過");
    }
    sheets_.emplace_front(name);
    return &sheets_.front();
}

Status Workbook::write(const QString& host_path) const {
    Result<PendingFile> pending = PendingFile::create(host_path);
    if (!pending) return pending.failure();
    {
        const QByteArray temp = QFile::encodeName(pending->temp_path());
        std::unique_ptr<lxw_workbook, WorkbookCloser> book(workbook_new(temp.constData()));
        if (!book) return workbook_error(host_path, QStringLiteral("無法建立活頁簿"));
        // One format for each look that cells share; the workbook owns them.
        std::map<std::pair<QString, int>, lxw_format*> formats;
        const auto format_of = [&](const Worksheet::Cell& cell) -> lxw_format* {
            if (cell.number_format.isEmpty() && cell.fill == 0) return nullptr;
            lxw_format*& format = formats[{cell.number_format, cell.fill}];
            if (format) return format;
            format = workbook_add_format(book.get());
            if (!cell.number_format.isEmpty()) format_set_num_format(format, cell.number_format.toUtf8().constData());
            if (cell.fill != 0) {
                format_set_pattern(format, LXW_PATTERN_SOLID);
                format_set_bg_color(format, lxw_color_t(*palette_colour(cell.fill)));
            }
            return format;
        };
        for (const Worksheet& sheet : sheets_) {
            lxw_worksheet* ws = workbook_add_worksheet(book.get(), sheet.name().toUtf8().constData());
            if (!ws) return workbook_error(host_path, QStringLiteral("工作表名稱不對：%1").arg(sheet.name()));
            for (const auto& [at, cell] : sheet.cells()) {
                const lxw_row_t row = lxw_row_t(at.row);
                const lxw_col_t column = lxw_col_t(at.column);
                lxw_format* format = format_of(cell);
                lxw_error error;
                if (const QString* text = std::get_if<QString>(&cell.value)) {
                    error = text->isEmpty() ? worksheet_write_blank(ws, row, column, format)
                                            : worksheet_write_string(ws, row, column, text->toUtf8().constData(), format);
                } else {
                    error = worksheet_write_number(ws, row, column, std::get<double>(cell.value), format);
                }
                if (error != LXW_NO_ERROR) return workbook_error(host_path, QString::fromUtf8(lxw_strerror(error)));
            }
            for (const auto& [column, width] : sheet.widths()) {
                const lxw_error error = worksheet_set_column(ws, lxw_col_t(column), lxw_col_t(column), width, nullptr);
                if (error != LXW_NO_ERROR) return workbook_error(host_path, QString::fromUtf8(lxw_strerror(error)));
            }
        }
        // The file itself is written when the workbook closes.
        const lxw_error closed = workbook_close(book.release());
        if (closed != LXW_NO_ERROR) return workbook_error(host_path, QString::fromUtf8(lxw_strerror(closed)));
    }
    return pending->commit();
}

}  // namespace kavo
