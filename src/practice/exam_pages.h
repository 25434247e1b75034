#pragma once
// The exam pages of the vendor's server: their addresses and the table cells of their replies.
// Every exam window holds a ServerPageClient of its own and sends one request at a time.

#include "common/code_page.h"
#include "common/result.h"
#include "marketdata/page_cells.h"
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
inline constexpr int kExamPageCellCapacity = kPageCellCapacity;

// base + page + "?" + the keys, NoCache and dmp last (page_address); without them when
// `random_keys` is false. Every value is percent-encoded.
QString exam_page_address(const QString& base, const QString& page, const QList<QueryKey>& keys,
                          bool random_keys = true);

}  // namespace kavo
