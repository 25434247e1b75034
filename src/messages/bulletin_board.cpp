/*
 * Refreshes the bulletin list: reads the host from the settings, downloads the page, replaces the
 * stored table and reads it back for display. The rows shown come from the table and not from the
 * reply, so a failed download still lists the earlier bulletins. Events run during the download
 * and may destroy the board, so code after it must check for that before touching a member.
 */
#include "messages/bulletin_board.h"

#include "common/basic_number.h"
#include "marketdata/table_cells.h"

namespace kavo {

QString bulletin_date_text(const QString& msg_date) {
    // "260315" becomes "26/03/15".
    return msg_date.mid(0, 2) + u'/' + msg_date.mid(2, 2) + u'/' + msg_date.mid(4, 2);
}

QString bulletin_mark(const QString& level) {
    if (level == QLatin1String("V")) return QStringLiteral("★");
    if (level == QLatin1String("P")) return QStringLiteral("〒");
    return {};
}

Result<QList<BulletinRecord>> bulletins_of_cells(const QStringList& cells) {
    const qsizetype page_cells = cells.size() - 1;  // the reader's last cell is no table cell
    QList<BulletinRecord> bulletins;
    // With 8 cells, 7 belong to the page: i = 0 and 3 give two bulletins, and the seventh cell is
    // left over. An empty list gives -1 page cells and no pass.
    for (qsizetype i = 0; i + 2 < page_cells; i += 3) {
        const std::optional<int16_t> seq = read_int16(cells[i + 1]);
        // One bad number fails the whole reply, so the stored table is not replaced by a partial
        // list.
        if (!seq) return fail(QStringLiteral("公告序號錯誤：%1").arg(cells[i + 1]));
        bulletins.append({cells[i], *seq, cells[i + 2], {}});
    }
    return bulletins;
}

Result<QList<BulletinRecord>> read_bulletins(db::Database& settings) {
    Result<db::Statement> st =
        settings.prepare(QStringLiteral("SELECT msg_date, seq, msg_txt, level FROM board ORDER BY msg_date, seq"));
    if (!st) return st.failure();
    QList<BulletinRecord> rows;
    for (;;) {
        const Result<bool> row = st->step();
        if (!row) return row.failure();
        if (!*row) return rows;
        rows.append({st->text(0), int16_t(st->integer(1)), st->text(2), st->text(3)});
    }
}

// The delete and the inserts belong to one transaction that is committed only after the last row;
// each failure returns before the commit.
Status replace_bulletins(db::Database& settings, const QList<BulletinRecord>& bulletins) {
    Result<db::Transaction> transaction = settings.begin();
    if (!transaction) return transaction.failure();
    if (Status done = settings.exec(QStringLiteral("DELETE FROM board")); !done) return done;
    Result<db::Statement> insert =
        settings.prepare(QStringLiteral("INSERT INTO board (msg_date, seq, msg_txt) VALUES (?, ?, ?)"));
    if (!insert) return insert.failure();
    for (const BulletinRecord& b : bulletins) {
        // The one prepared statement serves all rows and has to be reset before it takes new
        // values.
        insert->reset();
        if (Status done = insert->bind(1, b.msg_date).bind(2, int(b.seq)).bind(3, b.msg_txt).run(); !done) return done;
    }
    return transaction->commit();
}

// Tells three outcomes apart: a failure of the data base, no such row (an empty optional), and the
// address. Of several site1 rows the one with the lowest rowid counts.
Result<std::optional<QString>> read_site1(db::Database& settings) {
    Result<db::Statement> st =
        settings.prepare(QStringLiteral("SELECT url FROM url WHERE site_no = ? ORDER BY rowid LIMIT 1"));
    if (!st) return st.failure();
    st->bind(1, QStringLiteral("site1"));
    const Result<bool> row = st->step();
    if (!row) return row.failure();
    if (!*row) return std::optional<QString>{};
    return std::optional<QString>(st->text(0));
}

// With 25 bulletins the top row is 15, which puts rows 15 to 25 in view; up to 11 the list starts
// at row 1.
int bulletin_top_row(int count) { return count > 10 ? count - 10 : 1; }

BulletinBoard::BulletinBoard(BulletinBoardSetup setup) : setup_(std::move(setup)) {}

BulletinBoard::~BulletinBoard() = default;

BulletinRefresh BulletinBoard::refresh() {
    BulletinRefresh out;
    auto open = [this]() -> Result<db::Database> {
        if (!setup_.open_settings) return fail(QStringLiteral("qupon.fan 無法開啟"));
        return setup_.open_settings();
    };
    QString base;
    {
        Result<db::Database> settings = open();
        if (!settings) return {BulletinRefresh::End::Closes, settings.error(), {}};
        const Result<std::optional<QString>> site = read_site1(*settings);
        if (!site) return {BulletinRefresh::End::Closes, site.error(), {}};
        if (!site->has_value()) return {BulletinRefresh::End::Closes, QString::fromUtf16(kBulletinSiteMissingMessage), {}};
        base = **site;
    }
    if (setup_.store_server_base1) setup_.store_server_base1(base);

    bool gone = false;
    const Result<QList<BulletinRecord>> downloaded = download(base, gone);
    // The board may no longer exist here, so this return comes before the next use of setup_; only
    // locals are used.
    if (gone) return {BulletinRefresh::End::Gone, {}, {}};
    if (setup_.settle_seconds > 0) wait_seconds(setup_.settle_seconds);

    Result<db::Database> settings = open();
    if (!settings) return {BulletinRefresh::End::Listed, settings.error(), {}};
    if (downloaded) {
        // A failed store does not end the refresh: its message is kept and the table is still read
        // below.
        if (Status stored = replace_bulletins(*settings, *downloaded); !stored) out.message = stored.error();
    } else {
        out.message = downloaded.error();
        // Failures that carry another kind, such as a reply that did not decode, leave the icon at
        // none.
        if (downloaded.kind() == ErrorKind::Request) out.icon = NoticeIcon::critical;
    }
    Result<QList<BulletinRecord>> rows = read_bulletins(*settings);
    if (rows) out.rows = std::move(*rows);
    else if (out.message.isEmpty()) out.message = rows.error();
    return out;
}

Result<QList<BulletinRecord>> BulletinBoard::download(const QString& base, bool& gone) {
    busy_ = true;
    const Result<QByteArray> reply = client_.get(page_address(base + QStringLiteral("qup_board_wln.asp"), {}));
    // This kind means the window closed during the wait, so busy_ must not be written after it. A
    // request given up through cancel() fails with kind Request instead and takes the ordinary
    // path below.
    if (!reply && reply.kind() == ErrorKind::Cancelled) {
        gone = true;
        return reply.failure();
    }
    busy_ = false;
    if (!reply) return reply.failure();
    // A reply that does not read is dropped without a word, like a damaged one.
    const Result<QString> text = setup_.code_page.decode(*reply);
    // An empty message makes refresh show nothing, while the table stays as it was.
    if (!text) return fail(QString());
    const Result<QStringList> cells = read_table_cells(*text, kBulletinCellCapacity);
    if (!cells) return fail(QString::fromUtf16(kBulletinTooManyCellsMessage));
    Result<QList<BulletinRecord>> bulletins = bulletins_of_cells(*cells);
    if (!bulletins) return fail(QString());
    return bulletins;
}

}  // namespace kavo
