#pragma once
// The exam pages of the vendor's server: their addresses and the table cells of their replies.
// Every exam window holds a ServerPageClient of its own and sends one request at a time.

#include "common/code_page.h"
#include "common/result.h"
#include "marketdata/server_page.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kavo {

// The hosts the exam windows talk to.
struct ExamHosts {
    QString base1;          // server_base1, ending in "/"
    QString base2;          // server_base2
    QString training_base;  // training_site_base: the student lookup
    CodePage code_page = CodePage::big5();
    // Opt6, whose host options the teacher login reads and switches (kQuoteSourceHost1/2).
    std::function<int()> quote_source;
    std::function<void(int option)> choose_quote_source;
};

// Cells held of an exam page's reply.
inline constexpr int kExamPageCellCapacity = 2000;

// base + page + "?" + the keys, NoCache and dmp last (page_address); without them when
// `random_keys` is false. Every value is percent-encoded.
QString exam_page_address(const QString& base, const QString& page, const QList<QueryKey>& keys,
                          bool random_keys = true);

// What a request brought: the reply's cells (read_table_cells: the text after the last cell is
// one further cell), none when it failed. More cells than `capacity` are refused as TooMany.
struct PageCells {
    enum class Outcome : uint8_t { Cells, Failed, TooMany };
    Outcome outcome = Outcome::Failed;
    QStringList cells;

    int count() const { return int(cells.size()); }
    // Cell n counted from 1; empty past the end.
    QString cell(int n) const { return n >= 1 && n <= cells.size() ? cells[n - 1] : QString(); }
};

PageCells request_page_cells(ServerPageClient& client, const CodePage& code_page, const QString& address,
                             int capacity = kExamPageCellCapacity);

}  // namespace kavo
