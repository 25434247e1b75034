#include "strategy/runtime/action_log.h"
#include "strategy/runtime/position_book.h"

#include "support/qt_printers.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavo {
namespace {

PositionBook book_of(const std::vector<std::pair<float, float>>& quantity_price, float direction = 1) {
    PositionBook book;
    float bar = 10;
    for (const auto& [q, p] : quantity_price) book.append({1151215, 905, bar++, direction, p, q});
    return book;
}

std::vector<std::pair<float, float>> contents(const PositionBook& book) {
    std::vector<std::pair<float, float>> out;
    for (int n = 1; n <= book.count; ++n) out.emplace_back(book.entry(n).quantity, book.entry(n).price);
    return out;
}

TEST(PositionBook, ClosesFirstInAndDropsUsedUpEntries) {
    using Rows = std::vector<std::pair<float, float>>;
    struct Case {
        const char* name;
        Rows before;
        int close;
        Rows after;
    };
    const Case cases[] = {
        {"part of the first", {{2, 100}, {1, 110}}, 1, {{1, 100}, {1, 110}}},
        {"the whole first", {{2, 100}, {1, 110}}, 2, {{1, 110}}},
        {"into the second", {{2, 100}, {2, 110}}, 3, {{1, 110}}},
        {"everything", {{2, 100}, {1, 110}}, 3, {}},
        {"more than held", {{2, 100}, {1, 110}}, 9, {}},
        {"nothing", {{2, 100}}, 0, {{2, 100}}},
        {"a negative count", {{2, 100}}, -3, {{2, 100}}},
        // An opening of 0 contracts is an entry of its own; any close drops it from the front.
        {"an empty entry in front, a close of 0", {{0, 90}, {1, 100}}, 0, {{1, 100}}},
        {"an empty entry in front, a close of 1", {{0, 90}, {2, 100}}, 1, {{1, 100}}},
        {"an empty entry behind stays", {{2, 100}, {0, 90}}, 1, {{1, 100}, {0, 90}}},
    };
    for (const Case& c : cases) {
        PositionBook book = book_of(c.before);
        book.close_first_in(c.close);
        EXPECT_EQ(contents(book), c.after) << c.name;
    }
}

TEST(PositionBook, MovedEntriesKeepAllTheirFields) {
    PositionBook book = book_of({{1, 100}, {3, 110}, {2, 120}}, -1);
    book.close_first_in(2);
    ASSERT_EQ(book.count, 2);
    EXPECT_EQ(book.entry(1).bar, 11.0f);
    EXPECT_EQ(book.entry(1).quantity, 2.0f);
    EXPECT_EQ(book.entry(1).direction, -1.0f);
    EXPECT_EQ(book.entry(2).bar, 12.0f);
    EXPECT_EQ(book.entry(2).price, 120.0f);
    EXPECT_EQ(book.side(), -1);
    EXPECT_EQ(book.total_quantity(), 4.0);
}

TEST(PositionBook, CopiesCarrySixtyEntries) {
    PositionBook book;
    for (int n = 1; n <= 60; ++n) book.append({1151215, float(900 + n), float(n), 1, float(100 + n), float(n % 3 + 1)});
    PositionSnapshot snap;
    snap.end_of_bar.copy_from(book);
    snap.start_of_bar.copy_from(snap.end_of_bar);
    PositionBook restored = book_of({{7, 7}});
    restored.copy_from(snap.start_of_bar);
    ASSERT_EQ(restored.count, 60);
    for (int n = 1; n <= 60; ++n) {
        EXPECT_EQ(restored.entry(n).time, float(900 + n));
        EXPECT_EQ(restored.entry(n).price, float(100 + n));
        EXPECT_EQ(restored.entry(n).quantity, float(n % 3 + 1));
    }
    PositionBook empty;
    restored.copy_from(empty);
    EXPECT_TRUE(restored.empty());
    EXPECT_EQ(restored.side(), 0);
}

TEST(ActionLog, KeepsEachRecordOnceAndFiftyAtMost) {
    ActionLog log;
    const QString mark = QStringLiteral("1/255/U/◎");
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(log.append(7, mark).ok());
    EXPECT_EQ(log.count(7), 1);
    EXPECT_TRUE(log.find(7, mark));
    EXPECT_FALSE(log.find(8, mark));
    EXPECT_FALSE(log.find(7, QStringLiteral("1/255/U/◎ ")));  // whole texts compare

    for (int i = 2; i <= kActionRecordsLast; ++i) ASSERT_TRUE(log.append(7, QStringLiteral("2/0/%1").arg(i)).ok());
    EXPECT_EQ(log.count(7), kActionRecordsLast);
    ASSERT_TRUE(log.append(7, mark).ok());  // a repeat of a stored record is no 51st
    const Status over = log.append(7, QStringLiteral("2/0/51"));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.kind(), RunFault::Subscript);
    EXPECT_EQ(log.count(7), kActionRecordsLast);

    // The newest bars of a full table have their records too.
    ASSERT_TRUE(log.append(kBarCapacity, mark).ok());
    EXPECT_FALSE(log.append(kBarCapacity + 1, mark).ok());
    EXPECT_FALSE(log.append(-1, mark).ok());

    log.clear_bar(7);
    EXPECT_EQ(log.count(7), 0);
    EXPECT_FALSE(log.find(7, mark));
    log.clear();
    EXPECT_EQ(log.count(kBarCapacity), 0);
}

}  // namespace
}  // namespace kavo
