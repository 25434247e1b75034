// Table msg: the highest seq of a key, storing a poll (a seq stored again replaces its row), the
// day's rows newest first, and the unique key added to a working data base made without it.
#include "messages/message_store.h"

#include "message_fixture.h"
#include "support/qt_printers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

using namespace kavo;
using message_fixture::kTodayKey;
using message_fixture::WorkingBase;

namespace message_store_test {

// The three parts that together with a seq identify a row: author code, program and day.
const MessageKey kStoreKey{u("12AB"), u("策略一"), kTodayKey};

// Every test of this fixture runs twice, on a table `msg` with the unique key and on one without
// it, so the store functions may not rely on the key to replace or find rows.
class MessageStoreTest : public ::testing::TestWithParam<bool> {
protected:
    WorkingBase base{GetParam()};
};

TEST_P(MessageStoreTest, HighestSeqOfTheKeyOnly) {
    db::Database d = base.db();
    // With no row for the key the answer is 0, not an error.
    EXPECT_EQ(highest_message_seq(d, kStoreKey).value(), 0);
    base.add(u("12AB"), u("策略一"), kTodayKey, 4, u("t"), u("a"));
    base.add(u("12AB"), u("策略一"), kTodayKey, 9, u("t"), u("b"));
    // Each of the next three rows differs from the key in one part only and has a higher seq. If
    // the query ignored the day, the program or the author, the result would be 30, 31 or 32
    // instead of 9.
    base.add(u("12AB"), u("策略一"), u("20260312"), 30, u("t"), u("yesterday"));
    base.add(u("12AB"), u("其他"), kTodayKey, 31, u("t"), u("other program"));
    base.add(QString(), u("策略一"), kTodayKey, 32, u("t"), u("no author"));
    EXPECT_EQ(highest_message_seq(d, kStoreKey).value(), 9);
}

TEST_P(MessageStoreTest, ARepeatedSeqReplacesItsRow) {
    db::Database d = base.db();
    ASSERT_TRUE(store_messages(d, kStoreKey, {{1, u("0901"), u("first")}, {2, u("0902"), u("second")}}).ok());
    // Seq 2 is already there and seq 3 is new, so one call both replaces and adds.
    ASSERT_TRUE(store_messages(d, kStoreKey, {{2, u("0903"), u("second again")}, {3, u("0904"), u("third")}}).ok());
    // The same seq under another key is another message.
    ASSERT_TRUE(store_messages(d, {u("12AB"), u("-"), kTodayKey}, {{2, u("0905"), u("other")}}).ok());

    const QList<MessageRecord> rows = base.rows();
    // Five messages were stored, 2 + 2 + 1, and one of them replaced a row, which leaves four.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1].seq, 2);
    EXPECT_EQ(rows[1].tme, u("0903"));
    EXPECT_EQ(rows[1].msg, u("second again"));
    EXPECT_EQ(rows[1].auth_str, u("12AB"));
    EXPECT_EQ(rows[1].prg, u("策略一"));
    EXPECT_EQ(rows[1].dte, kTodayKey);
    EXPECT_EQ(rows[3].prg, u("-"));
}

TEST_P(MessageStoreTest, TheDaysRowsNewestFirst) {
    db::Database d = base.db();
    // Stored out of order, so the result must be sorted by the query. Seqs compare as numbers: as
    // text, 5 would come before 17. A negative seq is accepted, and the quote and SQL in the last
    // text must come back as plain data with the table still in place.
    ASSERT_TRUE(store_messages(d, kStoreKey, {{5, u("a"), u("five")}, {-2, u("b"), u("minus two")}, {17, u("c"), u("x'); DROP TABLE msg; --")}}).ok());
    // Seq 99 would head the list if the day were not part of the condition.
    base.add(u("12AB"), u("策略一"), u("20260312"), 99, u("t"), u("yesterday"));
    const QList<MessageRecord> rows = day_messages(d, kStoreKey).value();
    QList<int> seqs;
    for (const MessageRecord& r : rows) seqs << r.seq;
    EXPECT_EQ(seqs, (QList<int>{17, 5, -2}));
    EXPECT_EQ(rows[0].msg, u("x'); DROP TABLE msg; --"));
    EXPECT_EQ(rows[0].auth_str, u("12AB"));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutTheKey, MessageStoreTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Keyed" : "Unkeyed");
                         });

TEST(MessageKeyAtStartUp, RepeatedRowsReducedToTheLastAndAddedOnce) {
    // Made without the unique key, since with it the repeated row below could not be added.
    WorkingBase base(false);
    base.add(u("A"), u("p"), kTodayKey, 1, u("t1"), u("old"));
    base.add(u("A"), u("p"), kTodayKey, 1, u("t2"), u("new"));
    base.add(u("A"), u("p"), kTodayKey, 2, u("t3"), u("kept"));
    db::Database d = base.db();
    ASSERT_TRUE(add_message_key(d).ok());
    // The second call finds the key already there and must succeed without changing the rows, so
    // it can run at each start.
    ASSERT_TRUE(add_message_key(d).ok());
    const QList<MessageRecord> rows = base.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].msg, u("new"));
    EXPECT_EQ(rows[1].msg, u("kept"));
    // The key holds: a second row of the same key is refused.
    auto insert = d.prepare(u("INSERT INTO msg (auth_str, prg, dte, seq, tme, msg) VALUES ('A', 'p', ?, 2, '', '')"));
    // Preparing must succeed, so that the failure below comes from running the insert and not from
    // faulty SQL. Seq 2 repeats the row `kept`.
    ASSERT_TRUE(insert.ok());
    insert->bind(1, kTodayKey);
    EXPECT_FALSE(insert->run().ok());
}

TEST(MessageKeyAtStartUp, ABaseWithoutTheTableSaysSo) {
    WorkingBase base;
    db::Database d = base.db();
    ASSERT_TRUE(d.exec(u("DROP TABLE msg")).ok());
    EXPECT_FALSE(add_message_key(d).ok());
}

}  // namespace message_store_test
