#pragma once
// The vendor's bulletins: qup_board_wln.asp on the first host, kept in table "board" of the
// settings data base and listed by date and number. The table holds bulletins only, so a
// download replaces it whole; it is replaced only once a reply arrived, so that a failed
// request leaves the bulletins of the last one.

#include "common/code_page.h"
#include "common/notifier.h"
#include "common/result.h"
#include "marketdata/server_page.h"
#include "platform/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace kavo {

inline constexpr const char16_t* kBulletinSiteMissingMessage = u"網址資料庫錯誤，請聯絡服務人員!!";
inline constexpr const char16_t* kBulletinTooManyCellsMessage = u"站務公告資料超過 1000 格，無法更新!!";

inline constexpr int kBulletinCellCapacity = 1000;  // cells of a reply, the reader's last one included

// One row of table "board".
struct BulletinRecord {
    QString msg_date;  // yymmdd
    int16_t seq = 0;   // the bulletin's number within its day
    QString msg_txt;
    QString level;     // "V" important, "P" private; the download leaves it empty

    friend bool operator==(const BulletinRecord&, const BulletinRecord&) = default;
};

// "yy/mm/dd" of the six characters.
QString bulletin_date_text(const QString& msg_date);
// "★" for "V", "〒" for "P", nothing for any other level.
QString bulletin_mark(const QString& level);

// The reply's triples (date, number, text) in reply order, taken from the page's own cells: a
// triple the page does not complete is no bulletin. Fails on a number that is no 16-bit whole
// number.
Result<QList<BulletinRecord>> bulletins_of_cells(const QStringList& cells);

// Every bulletin of the table, by date and then number.
Result<QList<BulletinRecord>> read_bulletins(db::Database& settings);
// The table's rows become `bulletins`, in one transaction.
Status replace_bulletins(db::Database& settings, const QList<BulletinRecord>& bulletins);
// Column url of row site1 of table "url"; nothing without the row.
Result<std::optional<QString>> read_site1(db::Database& settings);

struct BulletinBoardSetup {
    // qupon.fan, opened for each use.
    std::function<Result<db::Database>()> open_settings;
    // server_base1 takes row site1 again at each refresh.
    std::function<void(const QString&)> store_server_base1;
    CodePage code_page = CodePage::big5();
    // The pause after the reply, in which no events run.
    float settle_seconds = 1.0f;
};

// How a refresh ended.
struct BulletinRefresh {
    enum class End {
        Listed,  // `rows` are the table's bulletins
        Closes,  // the board cannot be shown: `message` says why
        Gone,    // the board went away during the request: nothing of it is left to touch
    };
    End end = End::Listed;
    // Told after the list shows (a failed request, a failed store); empty when nothing is.
    QString message;
    // Critical for a request that failed, as every "Error: " box is.
    NoticeIcon icon = NoticeIcon::none;
    QList<BulletinRecord> rows;
};

class BulletinBoard {
public:
    explicit BulletinBoard(BulletinBoardSetup setup);
    ~BulletinBoard();
    BulletinBoard(const BulletinBoard&) = delete;
    BulletinBoard& operator=(const BulletinBoard&) = delete;

    // Row site1 into server_base1, the download into the table, and the table's bulletins.
    BulletinRefresh refresh();

    bool busy() const { return busy_; }
    ServerPageClient& client() { return client_; }

private:
    // The bulletins of the reply; a failure's message is what is told ("" for nothing).
    Result<QList<BulletinRecord>> download(const QString& base, bool& gone);

    BulletinBoardSetup setup_;
    ServerPageClient client_;
    bool busy_ = false;
};

// The grid's top row (counted with the header row as 0) that brings the last of `count`
// bulletins into view.
int bulletin_top_row(int count);

}  // namespace kavo
