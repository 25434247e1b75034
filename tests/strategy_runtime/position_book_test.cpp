/*
 * Checks two per-run stores: the book of open position entries, and the log that holds chart mark
 * records by bar. The book tests build a book from quantity and price pairs, close contracts or
 * copy the book, then read the entries back in order. The log tests append records and read counts
 * and lookups back, first for repeats, the limit on one bar and the range of bars, then for
 * equality. That last test ties three things together: record equality, the written text of a
 * record, and whether a second append adds to the count.
 */
#include "strategy/runtime/action_log.h"
#include "strategy/runtime/position_book.h"

#include "support/qt_printers.h"
#include "strategy/program/function_codes.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kavo {
namespace {

// Bars are numbered 10, 11, 12 and so on in opening order, so a test can tell which entry moved.
// The pairs give quantity first, while an entry takes its price before its quantity, hence the
// swapped p and q in the append.
PositionBook book_of(const std::vector<std::pair<float, float>>& quantity_price, float direction = 1) {
    PositionBook book;
    float bar = 10;
    for (const auto& [q, p] : quantity_price) book.append({1151215, 905, bar++, direction, p, q});
    return book;
}

// Entries are numbered from 1 to count, oldest first. The pairs come back in the order book_of
// takes them, so before and after rows can be written alike.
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
    // A close eats entries from the front and carries what is left into the next one: closing 3 of
    // {2, 100}, {2, 110} uses up the first and takes 1 from the second, leaving {1, 110}. Closing
    // more than is held just empties the book, and a negative count changes nothing here.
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
    // The first entry gives 1 contract and the second, opened on bar 11, gives the other, so it
    // moves to the front with 2 of its 3 left. With the 2 of the third entry the total is 4.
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
    // Time, price and quantity differ by formula from entry to entry, with quantities cycling 2,
    // 3, 1, so a copy that stopped early or mixed up fields would show.
    for (int n = 1; n <= 60; ++n) book.append({1151215, float(900 + n), float(n), 1, float(100 + n), float(n % 3 + 1)});
    PositionSnapshot snap;
    snap.end_of_bar.copy_from(book);
    snap.start_of_bar.copy_from(snap.end_of_bar);
    // The target starts with an entry of its own, which the copy must replace and not add to.
    PositionBook restored = book_of({{7, 7}});
    restored.copy_from(snap.start_of_bar);
    ASSERT_EQ(restored.count, 60);
    for (int n = 1; n <= 60; ++n) {
        EXPECT_EQ(restored.entry(n).time, float(900 + n));
        EXPECT_EQ(restored.entry(n).price, float(100 + n));
        EXPECT_EQ(restored.entry(n).quantity, float(n % 3 + 1));
    }
    // Copying an empty book over 60 entries must leave none behind; side() then reads 0, neither
    // long nor short.
    PositionBook empty;
    restored.copy_from(empty);
    EXPECT_TRUE(restored.empty());
    EXPECT_EQ(restored.side(), 0);
}

TEST(ActionLog, KeepsEachRecordOnceAndFiftyAtMost) {
    ActionLog log;
    auto text_mark = [](const QString& text) { return TextMarkRecord{MarkColour::of_number(255), u'U', text}; };
    const ActionRecord mark = text_mark(QStringLiteral("◎"));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(log.append(7, mark).ok());
    EXPECT_EQ(log.count(7), 1);
    EXPECT_TRUE(log.find(7, mark));
    EXPECT_FALSE(log.find(8, mark));
    EXPECT_FALSE(log.find(7, text_mark(QStringLiteral("◎ "))));  // whole texts compare

    // The mark already stored is the first record, so counting from 2 fills the bar exactly to its
    // limit.
    for (int i = 2; i <= kActionRecordsLast; ++i) ASSERT_TRUE(log.append(7, text_mark(QString::number(i))).ok());
    EXPECT_EQ(log.count(7), kActionRecordsLast);
    ASSERT_TRUE(log.append(7, mark).ok());  // a repeat of a stored record is no 51st
    // A refused append reports the bar and the record's text, and leaves the count as it was.
    const Status over = log.append(7, text_mark(QStringLiteral("51")));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.kind(), RunFault::Subscript);
    EXPECT_EQ(over.error(), QStringLiteral("subscript out of range: a 51st chart mark on bar 7: 1/255/U/51"));
    EXPECT_EQ(log.count(7), kActionRecordsLast);

    // The newest bars of a full table have their records too.
    ASSERT_TRUE(log.append(kBarCapacity, mark).ok());
    EXPECT_FALSE(log.append(kBarCapacity + 1, mark).ok());
    EXPECT_FALSE(log.append(-1, mark).ok());

    log.clear_bar(7);
    EXPECT_EQ(log.count(7), 0);
    EXPECT_FALSE(log.find(7, mark));
    // The record at the last bar, appended above, must go too.
    log.clear();
    EXPECT_EQ(log.count(kBarCapacity), 0);
}

// Two records are one mark exactly when their texts were one text: numbers by the text they are
// written in, colours and switches as the statement had them.
TEST(ActionLog, RecordsAreOneWhenTheirTextsWereOne) {
    auto step = [](float now, int32_t colour = 255) {
        return FigureRecord{.code = fn::DrawStepLine, .y1 = MarkNumber(now), .y2 = MarkNumber(1.0f), .colour = colour};
    };
    // The slash separates fields in the written form, so one inside a text is written %2F and a
    // percent sign %25; "a/b%" becomes a%2Fb%25.
    auto text = [](int bold) { return FigureRecord{.code = fn::DrawText, .bold = bold, .text = QStringLiteral("a/b%")}; };
    // The body colour is kept as the text given, so 255 and 0255 are two different records
    // although they name the same number.
    auto bar_colour = [](const char* body, const char* outline) {
        return BarColourRecord{MarkColour::of_text(QString::fromUtf8(body)), QString::fromUtf8(outline), MarkColour::of_text(QStringLiteral("0")),
                               MarkColour::of_text(QStringLiteral("0"))};
    };
    // NaN is unequal to itself as a float, yet two NaN records must count as one, so equality has
    // to follow the written number, not a plain float comparison.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        ActionRecord a, b;
        const char* a_text;
        const char* b_text;
    };
    const Case cases[] = {
        {"-0 is written 0", step(-0.0f), step(0.0f), "5/0/1/1/0/255", "5/0/1/1/0/255"},
        {"seven digits", step(1234.5678f), step(1234.5679f), "5/1234.568/1/1/0/255", "5/1234.568/1/1/0/255"},
        {"one digit more", step(1234.5678f), step(1234.5699f), "5/1234.568/1/1/0/255", "5/1234.57/1/1/0/255"},
        {"every NaN", step(nan), step(-nan), "5/1.#QNAN/1/1/0/255", "5/1.#QNAN/1/1/0/255"},
        {"the infinities", step(inf), step(-inf), "5/1.#INF/1/1/0/255", "5/-1.#INF/1/1/0/255"},
        {"colours beyond 24 bits", step(1, 255), step(1, 255 + (1 << 24)), "5/1/1/1/0/255", "5/1/1/1/0/16777471"},
        {"a bold switch of 2", text(0), text(2), "2/0/0/a%2Fb%25/9/0/0//0", "2/0/0/a%2Fb%25/9/2/0//0"},
        {"a colour's spelling", bar_colour("255", "1"), bar_colour("0255", "1"), "9/255/1/0/0", "9/0255/1/0/0"},
        {"an outline switch's", bar_colour("255", "0"), bar_colour("255", "2"), "9/255/0/0/0", "9/255/2/0/0"},
        {"a mark and a position action's", TextMarkRecord{MarkColour::of_number(255), u'D', QStringLiteral("M")},
         TextMarkRecord{MarkColour::of_text(QStringLiteral("255")), u'D', QStringLiteral("M")}, "1/255/D/M", "1/255/D/M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(action_record_text(c.a), QString::fromUtf8(c.a_text));
        EXPECT_EQ(action_record_text(c.b), QString::fromUtf8(c.b_text));
        // Checked in both directions: equal texts must mean equal records, and different texts
        // different ones.
        EXPECT_EQ(c.a == c.b, std::string(c.a_text) == c.b_text);
        ActionLog log;
        ASSERT_TRUE(log.append(1, c.a).ok());
        ASSERT_TRUE(log.append(1, c.b).ok());
        EXPECT_EQ(log.count(1), c.a == c.b ? 1 : 2);
    }
}

}  // namespace
}  // namespace kavo
