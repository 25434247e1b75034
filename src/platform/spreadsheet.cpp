#include "platform/spreadsheet.h"

#include "common/basic_number.h"
#include "common/basic_text.h"
#include "platform/durable_file.h"

#include <QFile>
#include <QRegularExpression>
#include <xlsxwriter.h>

#include <algorithm>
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

QString shown_text(const Worksheet::Value& v) {
    if (const QString* text = std::get_if<QString>(&v)) return *text;
    return double_text(std::get<double>(v));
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

Status Worksheet::put(QStringView address, Value value) {
    const std::optional<CellRef> at = parse_cell_address(address);
    if (!at) return refused_address(address);
    const QString* text = std::get_if<QString>(&value);
    if (text && text->isEmpty())
        cells_.erase(*at);
    else
        cells_[*at] = std::move(value);
    return {};
}

Status Worksheet::set(QStringView address, const QString& text) { return put(address, text); }
Status Worksheet::set(QStringView address, double number) { return put(address, number); }

const Worksheet::Value* Worksheet::cell(QStringView address) const {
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
        for (const auto& [at, value] : cells_) {
            if (at.column == column) widest = std::max(widest, text_columns(shown_text(value)));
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
        for (const Worksheet& sheet : sheets_) {
            lxw_worksheet* ws = workbook_add_worksheet(book.get(), sheet.name().toUtf8().constData());
            if (!ws) return workbook_error(host_path, QStringLiteral("工作表名稱不對：%1").arg(sheet.name()));
            for (const auto& [at, value] : sheet.cells()) {
                lxw_error error;
                if (const QString* text = std::get_if<QString>(&value))
                    error = worksheet_write_string(ws, lxw_row_t(at.row), lxw_col_t(at.column), text->toUtf8().constData(), nullptr);
                else
                    error = worksheet_write_number(ws, lxw_row_t(at.row), lxw_col_t(at.column), std::get<double>(value), nullptr);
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
