#pragma once
// The "/"-list tokens a writer puts in its lines, each read into its code's struct: it holds
// every argument the struct names and no piece past them, and encodes back to the token.

#include "strategy/program/payload_codec.h"
#include "strategy/program/strategy_program.h"

#include <gtest/gtest.h>

#include <QList>
#include <set>

namespace kavo::testing {

// The codes of the lists the lines hold, each list checked.
inline std::set<int> expect_whole_lists(const QList<TokenLine>& lines) {
    std::set<int> codes;
    for (const TokenLine& line : lines) {
        if (line.isEmpty()) continue;
        for (const QString& token : line.split(kTokenSeparator)) {
            const std::optional<int> code = function_code(token);
            if (!code) continue;
            const auto read = payload::with_list_type(*code, [&](auto type) {
                using L = typename decltype(type)::type;
                SCOPED_TRACE(token.toStdString());
                const Result<L> list = payload::decode_list<L>(token);
                if (!list) {
                    ADD_FAILURE() << list.error().toStdString();
                    return false;
                }
                EXPECT_EQ(payload::piece_count(*list), payload::kArgumentCount<L>);
                const Result<Token> back = payload::encode(*list);
                EXPECT_TRUE(back.ok() && *back == token);
                return true;
            });
            if (read) codes.insert(*code);
        }
    }
    return codes;
}

}  // namespace kavo::testing
