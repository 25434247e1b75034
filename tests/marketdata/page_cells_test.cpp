#include "marketdata/page_cells.h"

#include "support/loopback_http_server.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace page_cells_test {

// A reply's cells are counted from 1 with the text after the last cell as one more; a failed
// request, or a reply the code page cannot read, has none, and a reply past the capacity is
// refused rather than cut.
TEST(PageCells, RepliesFailuresAndTheCapacity) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    server.serve("p.asp", FixturePage::ok(bar_page({{"tec", "Wang"}})));
    // UTF-8 bytes that are no Big5 text: the reply does not read.
    server.serve("odd.asp", FixturePage::ok("<td>\xe7\x8e\x8b</td>"));
    server.serve("down.asp", FixturePage::error(500));
    server.serve("big.asp", FixturePage::ok(bar_page({{"1", "2", "3", "4", "5"}})));
    kavo::ServerPageClient client;
    const kavo::CodePage page = kavo::CodePage::big5();

    const kavo::PageCells got = kavo::request_page_cells(client, page, server.base() + "p.asp");
    EXPECT_EQ(got.outcome, kavo::PageCells::Outcome::Cells);
    EXPECT_EQ(got.count(), 3);
    EXPECT_EQ(got.cell(1), "tec");
    EXPECT_EQ(got.cell(3), "");
    EXPECT_EQ(got.cell(0), "");
    EXPECT_EQ(got.cell(9), "");

    const kavo::PageCells failed = kavo::request_page_cells(client, page, server.base() + "down.asp");
    EXPECT_EQ(failed.outcome, kavo::PageCells::Outcome::Failed);
    EXPECT_EQ(failed.count(), 0);

    EXPECT_EQ(kavo::request_page_cells(client, page, server.base() + "odd.asp").outcome,
              kavo::PageCells::Outcome::Failed);

    const kavo::PageCells big = kavo::request_page_cells(client, page, server.base() + "big.asp", 5);
    EXPECT_EQ(big.outcome, kavo::PageCells::Outcome::TooMany);
    EXPECT_EQ(big.count(), 0);
}

TEST(PageCells, PlainAddressesEncodeEveryValue) {
    EXPECT_EQ(kavo::plain_page_address("http://h/test80.asp", {{"stuid", "a b&c"}, {"x", "學"}}),
              "http://h/test80.asp?stuid=a%20b%26c&x=%E5%AD%B8");
    EXPECT_EQ(kavo::plain_page_address("http://h/p.asp", {}), "http://h/p.asp");
}

}  // namespace page_cells_test
