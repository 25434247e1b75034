// The replies of the message, bulletin and report pages as their polls read them. The first reply
// as msg_download.asp: its triples, the messages stored under their key and listed back in the
// two message lists; and as qup_board_wln.asp: the bulletins stored into table board and read
// back. The second as onfm_data.asp: a report's column count and values laid out as its grid.
// Input: the two replies, cut at the first NUL byte.

#include "page_replies.h"

#include "common/basic_number.h"
#include "messages/bulletin_board.h"
#include "messages/message_pages.h"
#include "messages/message_store.h"
#include "messages/message_wrap.h"
#include "messages/report_panel.h"
#include "platform/database.h"

#include <QSet>

namespace {

using namespace kavo;

// A raw key of 64 hex digits needs no key derivation.
const QString kKey = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

db::Database& tables() {
    static db::Database db = [] {
        Result<db::Database> opened =
            db::Database::open(kavo_fuzz::scratch() + QStringLiteral("/qupon1.fan"), kKey, db::Database::Mode::Create);
        KAVO_FUZZ_REQUIRE(opened.ok());
        // A scratch file of one process: no journal on disk, no waiting for the disk.
        KAVO_FUZZ_REQUIRE(opened->exec(QStringLiteral("PRAGMA journal_mode = MEMORY")).ok());
        KAVO_FUZZ_REQUIRE(opened->exec(QStringLiteral("PRAGMA synchronous = OFF")).ok());
        KAVO_FUZZ_REQUIRE(opened->exec(QStringLiteral("CREATE TABLE msg (auth_str TEXT, prg TEXT, dte TEXT, "
                                                      "seq SMALLINT, tme TEXT, msg TEXT)")).ok());
        KAVO_FUZZ_REQUIRE(add_message_key(*opened).ok());
        KAVO_FUZZ_REQUIRE(opened->exec(QStringLiteral("CREATE TABLE board (msg_date TEXT, seq SMALLINT, "
                                                      "msg_txt TEXT, level TEXT)")).ok());
        return *opened;
    }();
    return db;
}

void check_messages(db::Database& db, const PageCells& cells) {
    static const CodePage big5 = CodePage::big5();
    const MessageReply reply = read_message_reply(cells);
    KAVO_FUZZ_REQUIRE(reply.triples.size() <= kMaxReplyMessages);
    KAVO_FUZZ_REQUIRE(reply.messages.size() + reply.refused <= reply.triples.size());
    KAVO_FUZZ_REQUIRE(!reply.rings() || !reply.messages.isEmpty());

    const MessageKey key{QStringLiteral("A1B2"), QStringLiteral("demo"), QStringLiteral("20260316")};
    KAVO_FUZZ_REQUIRE(db.exec(QStringLiteral("DELETE FROM msg")).ok());
    KAVO_FUZZ_REQUIRE(store_messages(db, key, reply.messages).ok());
    const Result<QList<MessageRecord>> rows = day_messages(db, key);
    KAVO_FUZZ_REQUIRE(rows.ok());
    // One row a seq, the last triple of a seq being the one kept, highest seq first.
    QSet<int16_t> seqs;
    for (const MessageTriple& t : reply.messages) seqs.insert(t.seq);
    KAVO_FUZZ_REQUIRE(rows->size() == seqs.size());
    for (qsizetype i = 1; i < rows->size(); ++i) KAVO_FUZZ_REQUIRE((*rows)[i - 1].seq > (*rows)[i].seq);
    const Result<int16_t> highest = highest_message_seq(db, key);
    KAVO_FUZZ_REQUIRE(highest.ok() && *highest == (rows->isEmpty() ? 0 : rows->first().seq));
    for (const MessageRecord& row : *rows) {
        KAVO_FUZZ_REQUIRE(!message_window_lines(row, 30).isEmpty());
        KAVO_FUZZ_REQUIRE(!message_panel_lines(row, big5).isEmpty());
    }
}

void check_bulletins(db::Database& db, const PageCells& cells) {
    if (cells.outcome != PageCells::Outcome::Cells) return;
    const Result<QList<BulletinRecord>> bulletins = bulletins_of_cells(cells.cells);
    if (!bulletins) return;
    KAVO_FUZZ_REQUIRE(bulletins->size() * 3 <= cells.count() - 1);
    KAVO_FUZZ_REQUIRE(replace_bulletins(db, *bulletins).ok());
    const Result<QList<BulletinRecord>> back = read_bulletins(db);
    KAVO_FUZZ_REQUIRE(back.ok() && back->size() == bulletins->size());
    for (const BulletinRecord& b : *back) {
        (void)bulletin_date_text(b.msg_date);
        (void)bulletin_mark(b.level);
    }
    (void)bulletin_top_row(int(back->size()));
}

void check_report(const PageCells& data) {
    if (data.outcome != PageCells::Outcome::Cells) return;
    const std::optional<ReportTable> table = report_table_of(data.cell(1), data.cell(2));
    if (!table) return;
    KAVO_FUZZ_REQUIRE(table->columns >= kReportGridColumns && table->rows >= kReportGridRows);
    KAVO_FUZZ_REQUIRE(table->cells.size() == qsizetype(table->columns) * table->rows);
    // Every value is in the grid, in order, row after row.
    const QStringList values = split_report_values(data.cell(2));
    const int n = read_int16(data.cell(1)).value();
    for (qsizetype i = 0; i < values.size(); ++i) KAVO_FUZZ_REQUIRE(table->text(int(i / n), int(i % n)) == values[i]);
    KAVO_FUZZ_REQUIRE(table->text(-1, 0).isEmpty() && table->text(0, table->columns).isEmpty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> pages = kavo_fuzz::replies(data, size, 2);
    db::Database& db = tables();
    check_messages(db, kavo_fuzz::cells_of(pages[0], kMessageCellCapacity));
    check_bulletins(db, kavo_fuzz::cells_of(pages[0], kBulletinCellCapacity));
    check_report(kavo_fuzz::cells_of(pages[1], kReportCellCapacity));
    return 0;
}
