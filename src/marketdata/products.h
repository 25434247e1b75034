#pragma once
// The thirteen products by product index 1 to 13.

#include <QString>
#include <array>
#include <optional>

namespace kavo {

struct ProductInfo {
    const char* symbol;
    const char* sql_table;   // remote SQL table of its bars
    const char* data_page;   // page on the data web site, nullptr for none
    const char16_t* caption; // text of the product combo, nullptr for none
};

inline constexpr int kProductCount = 13;

inline constexpr std::array<ProductInfo, kProductCount> kProducts = {{
    {"TX", "dbo.min5", "ts.htm", u"TX 台指期"},
    {"TE", "dbo.min5", "te.htm", u"TE 電子期"},
    {"TF", "dbo.min5", "tf.htm", u"TF 金融期"},
    {"MTX", "dbo.min5", "mtx.htm", u"MTX 小台指期"},
    {"A50", "dbo.min5", nullptr, nullptr},
    {"DJ", "dbo.min5s", "dj.htm", u"DJ 小道瓊"},
    {"NAS", "dbo.min5s", "nas.htm", u"NAS 小那斯達克"},
    {"SP", "dbo.min5s", "sp.htm", u"SP 小S&P"},
    {"NK", "dbo.min5s", "nk.htm", u"NK 日經225"},
    {"GC", "dbo.min5s", "gc.htm", u"GC 黃金"},
    {"PYS", "dbo.min5s", "pys.htm", u"PYS 輕原油"},
    {"DAX", "dbo.min5s", "dax.htm", u"DAX 德國指數"},
    {"TXA", "dbo.min5s", "tx.htm", u"TXA 台指期A"},
}};

// 1-based, as the product index is used everywhere.
inline const ProductInfo& product(int index) { return kProducts[index - 1]; }

// The index 1 to 13 of a product symbol (exact, case-sensitive), 0 for none.
inline int product_index_of(const QString& symbol) {
    for (int i = 1; i <= kProductCount; ++i) {
        if (symbol == QLatin1String(product(i).symbol)) return i;
    }
    return 0;
}

// "select * from dbo.min5 where stk_no = 'TX'" for the product; symbols are the fixed ones above.
inline QString product_sql_query(int index) {
    return QStringLiteral("select * from %1 where stk_no = '%2'")
        .arg(QLatin1String(product(index).sql_table), QLatin1String(product(index).symbol));
}

// The products with a five-minute history table of their own in qupon.fan.
inline constexpr std::array<const char*, 4> kHistoryStems = {"tx", "te", "tf", "mtx"};

// "tx5" for "TX", and so on; nothing for a product without a history table. Table names come
// from this list only.
inline std::optional<QString> history_table_of(const QString& product_symbol) {
    for (const char* stem : kHistoryStems) {
        if (product_symbol.compare(QLatin1String(stem), Qt::CaseInsensitive) == 0) return QLatin1String(stem) + QLatin1Char('5');
    }
    return std::nullopt;
}

}  // namespace kavo
