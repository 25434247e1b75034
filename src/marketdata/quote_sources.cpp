/*
 * Keeps the properties of the quote sources in one constant table and answers questions about a
 * source from it. The kind tests all go through quote_source, so an index out of range gets the
 * answers of source 4, while the feed interval also compares a few indexes literally.
 */
#include "marketdata/quote_sources.h"

namespace kavo {

namespace {

// The position in this table is the source number, which other code uses as a bare literal, so
// rows must not move. Remote host 3 stands at 13 and host 2 at 14.
constexpr QuoteSource kSources[kQuoteSourceCount] = {
    {u"康和全都賺", QuoteKind::DdeProgram, 0},
    {u"元大yeswin", QuoteKind::DdeProgram, 0},
    {u"兆豐旺得福II", QuoteKind::DdeProgram, 0},
    {u"日盛HTS", QuoteKind::DdeProgram, 0},
    {u"主機1", QuoteKind::ServerHost, 1},
    {u"主機2", QuoteKind::ServerHost, 2},
    {u"元富股市大亨", QuoteKind::DdeProgram, 0},
    {u"群益API", QuoteKind::BrokerLibrary, 0},
    {u"寶來財富888", QuoteKind::DdeProgram, 0},
    {u"國內外商品1", QuoteKind::RemoteSql, 1},
    {u"凱基Office Quote", QuoteKind::DdeProgram, 0},
    {u"永豐e-leader", QuoteKind::DdeProgram, 0},
    {u"自訂DDE資料源", QuoteKind::CustomDde, 0},
    {u"國內外商品3", QuoteKind::RemoteSql, 3},
    {u"國內外商品2", QuoteKind::RemoteSql, 2},
    {u"國內外商品4", QuoteKind::RemoteSql, 4},
};

}  // namespace

const QuoteSource& quote_source(int index) { return kSources[index >= 0 && index < kQuoteSourceCount ? index : 4]; }

bool has_intake(int source) {
    const QuoteKind kind = quote_source(source).kind;
    return kind != QuoteKind::ServerHost && kind != QuoteKind::RemoteSql;
}

bool is_server_host(int source) { return quote_source(source).kind == QuoteKind::ServerHost; }

bool is_remote_sql(int source) { return quote_source(source).kind == QuoteKind::RemoteSql; }

// A DDE program started by the button gets 400 ms, or strategy_poll_interval while the strategy
// runs; started automatically it gets 200 either way.
int online_feed_interval(int source, OnlineStart how, bool running, int strategy_poll_interval) {
    const bool button = how == OnlineStart::Button;
    if (source == 7 || source == 10) return 100;  // the sources that push every quote
    if (is_server_host(source)) return button ? 1000 : (running ? 1000 : 3000);
    if (source == 9) return button ? (running ? strategy_poll_interval : 400) : (running ? 1000 : 3000);
    return button ? (running ? strategy_poll_interval : 400) : 200;
}

}  // namespace kavo
