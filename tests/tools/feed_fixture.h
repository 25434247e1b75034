#pragma once
// A quote feed on a clock the test moves, and its pages read as the workstation reads them.

#include "common/code_page.h"
#include "kavo-quote-server/exam_store.h"
#include "kavo-quote-server/message_store.h"
#include "kavo-quote-server/quote_feed.h"
#include "marketdata/bar_page.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/qt_printers.h"

struct ParsedPage {
    bool ok = false;
    QString error;
    std::unique_ptr<kavo::BarTable> bars = std::make_unique<kavo::BarTable>();
    int count() const { return bars->count; }
};

// As download_bar_page takes a reply: decoded in the system code page, size-checked, parsed.
inline ParsedPage parse_page(const QByteArray& html) {
    ParsedPage parsed;
    const kavo::Result<QString> text = kavo::CodePage::big5().decode(html);
    if (!text) {
        parsed.error = text.error();
        return parsed;
    }
    if (text->size() > kavo::kBarPageCharacterLimit) {
        parsed.error = QStringLiteral("page over the character limit");
        return parsed;
    }
    kavo::BarPageContext context;
    context.bars = parsed.bars.get();
    const kavo::Result<kavo::PageParse> got = kavo::parse_bar_page(*text, context);
    parsed.ok = got.ok();
    parsed.error = got.error();
    return parsed;
}

inline void expect_bar(const kavo::BarTable& table, int row, const kavo::FeedBar& want) {
    SCOPED_TRACE(testing::Message() << "row " << row << " (" << want.date << " " << want.time << ")");
    EXPECT_EQ(table(row, kavo::kBarDate), float(want.date));
    EXPECT_EQ(table(row, kavo::kBarTime), float(want.time));
    EXPECT_EQ(table(row, kavo::kBarOpen), float(want.open));
    EXPECT_EQ(table(row, kavo::kBarHigh), float(want.high));
    EXPECT_EQ(table(row, kavo::kBarLow), float(want.low));
    EXPECT_EQ(table(row, kavo::kBarClose), float(want.close));
    EXPECT_EQ(table(row, kavo::kBarChange), float(want.change));
    EXPECT_EQ(table(row, kavo::kBarVolume), float(want.volume));
}

// Friday 2026-03-13 (ROC 115): the history ends on Thursday, the live days start on Friday.
class FeedFixture : public ::testing::Test {
protected:
    static constexpr int kBarSeconds = 10;
    static constexpr qint64 kBarMs = kBarSeconds * 1000;
    static constexpr int kThursday = 1150312;
    static constexpr int kFriday = 1150313;
    static constexpr int kMonday = 1150316;

    static kavo::QuoteFeedOptions options_on(qint64* clock) {
        kavo::QuoteFeedOptions options;
        options.bar_seconds = kBarSeconds;
        options.today = QDate(2026, 3, 13);
        options.clock = [clock] { return *clock; };
        return options;
    }

    // Milliseconds since the feed started.
    void at(qint64 ms) { now_ms_ = kStartMs + ms; }
    ParsedPage page(const QString& query) { return parse_page(feed.bar_page_reply(query).html); }

    static constexpr qint64 kStartMs = 1'000'000;
    qint64 now_ms_ = kStartMs;
    kavo::QuoteFeed feed{options_on(&now_ms_)};
    kavo::ExamStore exams;  // a host's examination pages, empty
    kavo::MessageStore messages;
};
