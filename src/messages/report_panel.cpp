/*
 * Builds the addresses of the report pages, turns their replies into names or a grid, and hands
 * both to the screen interface. The switch, a chosen name and the refresh tick each lead to a load
 * method, and both load methods go through fetch(). Other calls can arrive while fetch() waits for
 * its reply: busy_ keeps them from starting a second request, and alive_ tells whether the panel
 * still exists afterwards.
 */
#include "messages/report_panel.h"

#include "common/basic_number.h"
#include "marketdata/page_cells.h"
#include "marketdata/table_cells.h"
#include "messages/day_key.h"

namespace kavo {

QStringList split_report_values(const QString& text) { return text.split(u'^'); }

QString ReportTable::text(int row, int column) const {
    // The column is checked as well as the row, since a column past the end would otherwise read a
    // cell of the next row.
    if (row < 0 || row >= rows || column < 0 || column >= columns) return {};
    return cells.value(qsizetype(row) * columns + column);
}

ReportTable empty_report_table() {
    ReportTable table;
    table.cells = QStringList(qsizetype(table.columns) * table.rows);
    return table;
}

std::optional<ReportTable> report_table_of(const QString& column_count, const QString& values) {
    const std::optional<int16_t> n = read_int16(column_count);
    // More columns than a report holds values would only ever be empty.
    if (!n || *n < 1 || *n > kReportValueCapacity) return std::nullopt;
    const QStringList v = split_report_values(values);
    const int m = int(v.size());
    if (m > kReportValueCapacity) return std::nullopt;
    // Rounds up: with 4 columns, 8 values take (8 - 1) / 4 + 1 = 2 rows and 9 take 3. The split
    // gives at least one value, so m - 1 is not negative.
    const int r = (m - 1) / *n + 1;

    ReportTable table;
    table.columns = std::max<int>(*n, kReportGridColumns);
    table.rows = std::max(r, kReportGridRows);
    table.cells = QStringList(qsizetype(table.columns) * table.rows);
    // Values run n to a row but are stored at the grid's own width. With n = 2 in a grid of 4
    // columns, value 3 belongs to row 1, column 1, and goes to cell 1 * 4 + 1 = 5.
    for (int i = 0; i < m; ++i) table.cells[qsizetype(i / *n) * table.columns + i % *n] = v[i];
    return table;
}

QString report_names_address(const QString& server_base1, const QDate& day, const QString& program_name) {
    return plain_page_address(server_base1 + QStringLiteral("onfm_name.asp"),
                              {{QStringLiteral("dte"), gregorian_day_key(day)},
                               {QStringLiteral("trd"), program_name.isEmpty() ? QStringLiteral("-") : program_name}});
}

QString report_data_address(const QString& data_site, const QDate& day, const QString& program_name,
                            const QString& report_name) {
    return plain_page_address(data_site + QStringLiteral("onfm_data.asp"),
                              {{QStringLiteral("dte"), gregorian_day_key(day)},
                               {QStringLiteral("trd"), program_name},
                               {QStringLiteral("fm"), report_name}});
}

ReportPanelModel::ReportPanelModel(ReportPanelSetup setup, ReportPanelScreen& screen)
    : setup_(std::move(setup)), screen_(screen), server_outage_(setup_.notifier, NoticeIcon::critical), size_outage_(setup_.notifier) {}

// fetch() holds its own copy of the pointer, so the flag can still be read there after the panel
// is destroyed.
ReportPanelModel::~ReportPanelModel() { *alive_ = false; }

void ReportPanelModel::switch_clicked() {
    if (receiving_) {
        set_refresh(0);
        receiving_ = false;
        // Only a request in flight is hushed; the next fetch() clears the flag again.
        hushed_ = busy_;
        screen_.show_switch(false);
        return;
    }
    if (busy_) return;
    receiving_ = true;
    screen_.show_switch(true);
    load_report_names();
}

void ReportPanelModel::report_chosen(const QString& name) {
    chosen_ = name;
    // The interval is set even while a request waits, because then the next tick is what loads the
    // new choice.
    set_refresh(name.isEmpty() ? 0 : kReportRefreshMs);
    if (!busy_) load_report_data();
}

void ReportPanelModel::refresh_tick() {
    if (!busy_) load_report_data();
}

void ReportPanelModel::load_report_names() {
    set_lamp(true);
    const Fetched got =
        fetch(report_names_address(setup_.server_base1 ? setup_.server_base1() : QString(), today(), program_name()));
    // The panel may no longer exist here, so no member is touched.
    if (got == Fetched::Gone) return;
    // The leading empty entry is the one that stops the refresh when chosen; after a failed
    // request it is the whole list.
    names_ = QStringList{QString()};
    // The reader's last cell is the text after the table, no name.
    if (got == Fetched::Cells) {
        for (qsizetype i = 0; i + 1 < cells_.size(); ++i)
            if (!cells_[i].isEmpty()) names_ << cells_[i];
    }
    chosen_.clear();
    screen_.show_names(names_);
    set_lamp(false);
}

void ReportPanelModel::load_report_data() {
    set_lamp(true);
    if (chosen_.isEmpty()) {
        set_lamp(false);
        return;
    }
    const Fetched got = fetch(report_data_address(setup_.data_site, today(), program_name(), chosen_));
    if (got == Fetched::Gone) return;
    if (got == Fetched::Failed) {
        // The failure was told (or is silent); the grid keeps the last good report.
        set_lamp(false);
        return;
    }
    const std::optional<ReportTable> table = report_table_of(cells_.value(0), cells_.value(1));
    if (!table) return;  // silently, the lamp left red until a refresh succeeds
    table_ = *table;
    screen_.show_table(table_);
    set_lamp(false);
}

ReportPanelModel::Fetched ReportPanelModel::fetch(const QString& address) {
    busy_ = true;
    hushed_ = false;
    const std::shared_ptr<bool> alive = alive_;
    const Result<QByteArray> reply = client_.get(address);
    if (!reply && reply.kind() == ErrorKind::Cancelled) return Fetched::Gone;
    // Ends a request that brought no cells. A null outage ends it silently, as does hushed_.
    // Giving the notice may outlast the panel, so the flag is read before busy_ is written.
    auto ends_failed = [&](OutageNotice* outage, const QString& told) {
        if (outage && !hushed_) {
            outage->failed(told);
            if (!*alive) return Fetched::Gone;
        }
        busy_ = false;
        return Fetched::Failed;
    };
    if (!reply) return ends_failed(&server_outage_, reply.error());
    // A reply counts as the server working even if its text then fails to decode or holds too many
    // cells.
    server_outage_.worked();
    const Result<QString> text = setup_.code_page.decode(*reply);
    if (!text) return ends_failed(nullptr, {});
    Result<QStringList> cells = read_table_cells(*text, kReportCellCapacity);
    if (!cells) return ends_failed(&size_outage_, QString::fromUtf16(kReportTooManyCellsMessage));
    size_outage_.worked();
    cells_ = std::move(*cells);
    busy_ = false;
    return Fetched::Cells;
}

void ReportPanelModel::set_lamp(bool running) {
    lamp_running_ = running;
    screen_.show_lamp(running);
}

void ReportPanelModel::set_refresh(int milliseconds) {
    refresh_ms_ = milliseconds;
    screen_.set_refresh_interval(milliseconds);
}

QDate ReportPanelModel::today() const { return setup_.today ? setup_.today() : QDate::currentDate(); }

QString ReportPanelModel::program_name() const {
    return setup_.loaded_program_name ? setup_.loaded_program_name() : QString();
}

}  // namespace kavo
