#pragma once
// The sixteen quote sources, one per option of the source frame: what kind each is, whether the
// quote intake window serves it, and the feed timer's interval when going online with it.

#include <cstdint>

namespace kavo {

enum class QuoteKind : uint8_t { DdeProgram, BrokerLibrary, ServerHost, RemoteSql, CustomDde };

struct QuoteSource {
    const char16_t* caption;
    QuoteKind kind;
    int host;  // server host 1 or 2, remote SQL host 1 to 4, else 0
};

inline constexpr int kQuoteSourceCount = 16;
inline constexpr int kBrokerLibrarySource = 7;  // 群益API

// Sources outside 0 to 15 read as source 4, the default of row serv.
const QuoteSource& quote_source(int index);

// The quote intake window links these (DDE programs and the broker library).
bool has_intake(int source);
bool is_server_host(int source);
bool is_remote_sql(int source);

enum class OnlineStart { Button, Automatic };

// The feed timer's interval in milliseconds when going online.
int online_feed_interval(int source, OnlineStart how, bool strategy_running, int strategy_poll_interval);

}  // namespace kavo
