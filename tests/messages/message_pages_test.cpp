// The message pages' addresses and the reading of msg_download.asp's reply into triples.
#include "messages/message_pages.h"

#include "marketdata/table_cells.h"
#include "message_fixture.h"
#include "support/qt_printers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

using namespace kavo;

namespace message_pages_test {

// Builds what a successful request would hand over, without a server. The page must be valid Big5
// and fit kMessageCellCapacity, since both results are taken with value().
PageCells cells_of(const QByteArray& page) {
    PageCells got;
    got.outcome = PageCells::Outcome::Cells;
    got.cells = read_table_cells(CodePage::big5().decode(page).value(), kMessageCellCapacity).value();
    return got;
}

// The order of the keys is fixed, and an empty member code still sends "mem=". A space, "&", "=",
// "?" or line break inside a value is percent-encoded, so that "a b&c" stays one value and does
// not start a new key. Signs such as "-" go unchanged, also in a negative seq.
TEST(MessagePageAddresses, KeysInOrderWithoutRandomKeysEachValueEncoded) {
    EXPECT_EQ(message_download_address(u("http://h/s/"), {u("12AB-F"), u("-"), u("20260313")}, 7),
              u("http://h/s/msg_download.asp?mem=12AB-F&prg=-&dte=20260313&seq=7"));
    EXPECT_EQ(message_download_address(u("http://h/"), {QString(), u("a b&c"), u("20260313")}, -3),
              u("http://h/msg_download.asp?mem=&prg=a%20b%26c&dte=20260313&seq=-3"));
    // Chinese goes as UTF-8, as every page of the servers takes it.
    EXPECT_EQ(message_download_address(u("http://h/"), {u("A"), u("策略"), u("20260313")}, 0),
              u("http://h/msg_download.asp?mem=A&prg=%E7%AD%96%E7%95%A5&dte=20260313&seq=0"));
    EXPECT_EQ(message_upload_address(u("http://h/"), u("9F-1"), u("-"), u("20260313"), u("a=1\nb?")),
              u("http://h/msg_upload.asp?mem=9F-1&prg=-&dte=20260313&msg=a%3D1%0Ab%3F"));
}

TEST(MessageSeq, WholeNumbersOfSixteenBitsOnly) {
    struct Case {
        const char* cell;
        std::optional<int16_t> seq;
    };
    // Blanks around the number are allowed. Anything beyond -32768 to 32767 gives no value instead
    // of wrapping around, and fractions, exponents and character references are not read as
    // numbers.
    const Case cases[] = {{"0", 0},          {"32767", 32767},   {"-32768", -32768}, {" 12 ", 12},
                          {"32768", {}},     {"-32769", {}},     {"99999999999999", {}},
                          {"1.5", {}},       {"abc", {}},        {"", {}},           {"-", {}},
                          {"1e3", {}},       {"&#49;", {}}};
    for (const Case& c : cases) EXPECT_EQ(message_seq(u(c.cell)), c.seq) << c.cell;
}

struct ReplyCase {
    const char* name;
    QByteArray page;
    // Counts the complete triples taken, including those not stored. In the case with five
    // triples, two are stored and three refused.
    int triples;
    QList<int> stored;  // the seqs to store, in order
    int refused;
    // Set when the reply held more triples than are taken from one reply.
    bool cut;
    bool rings;
};

class MessageReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(MessageReplyTest, TriplesStoredAndDoorbell) {
    const ReplyCase& c = GetParam();
    const MessageReply reply = read_message_reply(cells_of(c.page));
    EXPECT_EQ(reply.triples.size(), c.triples);
    // Compares the numbers in order, so a swapped or doubled message fails as well as a missing
    // one.
    QList<int> seqs;
    for (const MessageTriple& t : reply.messages) seqs << t.seq;
    EXPECT_EQ(seqs, c.stored);
    EXPECT_EQ(reply.refused, c.refused);
    EXPECT_EQ(reply.cut, c.cut);
    EXPECT_EQ(reply.rings(), c.rings);
}

using message_fixture::message_page;
using message_fixture::numbered_messages;

// Includes both ends: 1 to 200 gives 200 numbers.
QList<int> message_pages_range(int from, int to) {
    QList<int> out;
    for (int i = from; i <= to; ++i) out << i;
    return out;
}

// A 999 is never stored, but its place matters: as the first triple it keeps the doorbell silent
// even when a message follows, while after a message it does not. Cells that make no full triple
// are dropped, so seven and eight cells both give two. The doorbell also needs something stored,
// hence none for a lone 70000. Of 201 messages the first 200 are taken and the reply counts as
// cut.
INSTANTIATE_TEST_SUITE_P(
    Replies, MessageReplyTest,
    ::testing::Values(
        ReplyCase{"NothingNew", message_page({{u("999"), u(""), u("")}}), 1, {}, 0, false, false},
        ReplyCase{"NothingNewThenAMessage", message_page({{u("999"), u(""), u("")}, {u("4"), u("0930"), u("x")}}), 2,
                  {4}, 0, false, false},
        ReplyCase{"LaterNineNineNineNotStored", message_page({{u("4"), u("0930"), u("x")}, {u("999"), u(""), u("")}}),
                  2, {4}, 0, false, true},
        ReplyCase{"NoCells", QByteArray("<html><body>nothing</body></html>"), 0, {}, 0, false, false},
        ReplyCase{"EmptyBody", QByteArray(), 0, {}, 0, false, false},
        ReplyCase{"SevenCellsTwoTriples",
                  message_page({{u("1"), u("0901"), u("a"), u("2"), u("0902"), u("b"), u("3")}}), 2, {1, 2}, 0,
                  false, true},
        ReplyCase{"EightCellsTwoTriples",
                  message_page({{u("1"), u("0901"), u("a"), u("2"), u("0902"), u("b"), u("3"), u("0903")}}), 2,
                  {1, 2}, 0, false, true},
        ReplyCase{"SeqOutsideSixteenBitsRefused",
                  message_page({{u("32768"), u("t"), u("a")}, {u("-32769"), u("t"), u("b")}, {u("x"), u("t"), u("c")},
                                {u("32767"), u("t"), u("d")}, {u("-32768"), u("t"), u("e")}}),
                  5, {32767, -32768}, 3, false, true},
        ReplyCase{"OnlyRefusedSeqsRingNothing", message_page({{u("70000"), u("t"), u("a")}}), 1, {}, 1, false, false},
        ReplyCase{"TwoHundredTaken", message_page(numbered_messages(200)), 200, message_pages_range(1, 200), 0, false,
                  true},
        ReplyCase{"MoreThanTwoHundredCut", message_page(numbered_messages(201)), 200, message_pages_range(1, 200), 0,
                  true, true}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// A PageCells as constructed does not have the outcome Cells, so it serves as the failed request.
TEST(MessageReply, FailedRequestGivesNothing) {
    PageCells failed;
    EXPECT_TRUE(read_message_reply(failed).triples.isEmpty());
    failed.outcome = PageCells::Outcome::TooMany;
    EXPECT_TRUE(read_message_reply(failed).triples.isEmpty());
}

// Tags inside a cell are dropped and their text kept, but "&amp;" is not decoded. The time is not
// brought into another form either.
TEST(MessageReply, TextsKeptAsTheServerGaveThem) {
    const MessageReply reply =
        read_message_reply(cells_of(message_page({{u("12"), u("10:31"), u("漲停<b>鎖住</b> &amp; 續抱")}})));
    ASSERT_EQ(reply.messages.size(), 1);
    EXPECT_EQ(reply.messages[0].tme, u("10:31"));
    EXPECT_EQ(reply.messages[0].msg, u("漲停鎖住 &amp; 續抱"));
}

}  // namespace message_pages_test
