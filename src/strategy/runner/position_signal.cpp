// The position signal 250: opens and closes positions in the book by its four kinds.

#include "strategy/runner/strategy_runner.h"

#include "strategy/program/token_payload.h"
#include "strategy/runner/position_arguments.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

bool StrategyRunner::exec_position_signal(const RunLine& line) {
    StatementArgs args;
    if (auto split = split_statement_args(token_field(line.tokens[0], 4, 200), args); !split) {
        error_ = split.failure();
        return false;
    }
    // Quantity and price are read for every kind, so that a faulty one fails whatever the kind.
    const auto quantity = resolve_quantity(runtime, args[2]);
    if (!quantity) {
        error_ = quantity.failure();
        return false;
    }
    const auto price = resolve_price(runtime, args[3]);
    if (!price) {
        error_ = price.failure();
        return false;
    }
    const QStringView kind_text = args[1];
    const char16_t kind = kind_text.isEmpty() ? 0 : kind_text[0].unicode();
    if (kind < u'0' || kind > u'9') {
        error_ = run_error(RunFault::TypeMismatch, QStringLiteral("a signal kind %1 that is no digit").arg(kind_text));
        return false;
    }

    PositionBook& book = runtime.positions;
    auto refuse = [&](const QString& message) {
        if (host_) host_->position_refused(bar_stamp(current_bar_date, current_bar_time) + message);
    };
    const BarTable& bars = bars_.display_bars;

    switch (kind) {
        case u'1':
        case u'2': {
            const int direction = kind == u'1' ? 1 : -1;
            if (book.side() == -direction) {
                refuse(direction > 0 ? QStringLiteral("多單建倉有誤，因部位中尚有空單!!") : QStringLiteral("空單建倉有誤，因部位中尚有多單!!"));
                return true;
            }
            if (book.full()) {
                error_ = run_error(RunFault::Subscript, QStringLiteral("a 101st position entry"));
                return false;
            }
            // Checked before the entry goes in: a refused price leaves the book as it was.
            if (*price < bars(run_bar, kBarLow) || *price > bars(run_bar, kBarHigh)) {
                refuse((direction > 0 ? QStringLiteral("多單建倉價位") : QStringLiteral("空單建倉價位")) + args[3].toString() + QStringLiteral("有誤!!"));
                return true;
            }
            book.append(PositionEntry{current_bar_date, current_bar_time, float(run_bar), float(direction), *price, float(*quantity)});
            return true;
        }
        case u'3':
        case u'4': {
            const int direction = kind == u'3' ? 1 : -1;
            if (book.empty()) return true;
            if (book.side() != direction) {
                refuse(direction > 0 ? QStringLiteral("多單平倉有誤，因目前部位為空單!!") : QStringLiteral("空單平倉有誤，因目前部位為多單!!"));
                return true;
            }
            const double total = book.total_quantity();
            if (double(*quantity) > total) {
                refuse((direction > 0 ? QStringLiteral("多單平倉") : QStringLiteral("空單平倉")) + args[2].toString() + QStringLiteral("口有誤，因部位僅有") +
                       QString::number(qlonglong(total)) + (direction > 0 ? QStringLiteral("口多單!!") : QStringLiteral("口空單!!")));
                return true;
            }
            book.close_first_in(*quantity);
            return true;
        }
        default: return true;
    }
}

}  // namespace kavo
