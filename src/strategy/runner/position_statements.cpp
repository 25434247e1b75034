#include "strategy/runner/position_statements.h"

#include "common/basic_number.h"
#include "strategy/program/payload_items.h"
#include "strategy/runtime/run_error.h"

namespace kavo {

namespace {

bool inside(const PositionBar& bar, float price) { return price >= bar.prices.low && price <= bar.prices.high; }

Status too_many_entries() { return run_error(RunFault::Subscript, QStringLiteral("a 101st position entry")); }

PositionEntry opening(const PositionBar& bar, int direction, float price, int quantity) {
    return PositionEntry{bar.date, bar.time, float(bar.bar), float(direction), price, float(quantity)};
}

}  // namespace

Status position_signal(StrategyRuntime& rt, const QString& token, const PositionBar& bar, PositionOutlet& outlet) {
    const auto signal = split_statement_args<payload::Signal<QStringView>>(token);
    if (!signal) return signal.failure();
    const auto quantity = resolve_quantity(rt, signal->quantity);
    if (!quantity) return quantity.failure();
    const auto price = resolve_price(rt, signal->price);
    if (!price) return price.failure();
    const char16_t kind = payload::decode_numbered_option(signal->action).digit.unicode();
    if (kind < u'0' || kind > u'9')
        return run_error(RunFault::TypeMismatch, QStringLiteral("a signal kind %1 that is no digit").arg(signal->action));

    PositionBook& book = rt.positions;
    auto refuse = [&](const QString& message) {
        outlet.refused(bar_stamp(bar.date, bar.time) + message);
        return Status{};
    };
    switch (kind) {
        case u'1':
        case u'2': {
            const int direction = kind == u'1' ? 1 : -1;
            if (book.side() == -direction)
                return refuse(direction > 0 ? QStringLiteral("多單建倉有誤，因部位中尚有空單!!") : QStringLiteral("空單建倉有誤，因部位中尚有多單!!"));
            if (book.full()) return too_many_entries();
            // Checked before the entry goes in: a refused price leaves the book as it was.
            if (!inside(bar, *price))
                return refuse((direction > 0 ? QStringLiteral("多單建倉價位") : QStringLiteral("空單建倉價位")) + signal->price.toString() +
                              QStringLiteral("有誤!!"));
            book.append(opening(bar, direction, *price, *quantity));
            return {};
        }
        case u'3':
        case u'4': {
            const int direction = kind == u'3' ? 1 : -1;
            if (book.empty()) return {};
            if (book.side() != direction)
                return refuse(direction > 0 ? QStringLiteral("多單平倉有誤，因目前部位為空單!!") : QStringLiteral("空單平倉有誤，因目前部位為多單!!"));
            const double total = book.total_quantity();
            if (double(*quantity) > total)
                return refuse((direction > 0 ? QStringLiteral("多單平倉") : QStringLiteral("空單平倉")) + signal->quantity.toString() +
                              QStringLiteral("口有誤，因部位僅有") + QString::number(qlonglong(total)) +
                              (direction > 0 ? QStringLiteral("口多單!!") : QStringLiteral("口空單!!")));
            return book.close_first_in(*quantity, [&](const PositionEntry& e, float taken) {
                return outlet.closed(e, taken, *price, direction, bar);
            });
        }
        default: return {};
    }
}

Result<bool> position_change(PositionBook& book, char16_t sub_action, int quantity, float price, const PositionBar& bar,
                             PositionOutlet& outlet) {
    auto refuse = [&](const QString& message) {
        outlet.refused(bar_stamp(bar.date, bar.time) + message);
    };
    const QString price_text = single_text(price);
    switch (sub_action) {
        case u'1':
        case u'2': {
            const int direction = sub_action == u'1' ? 1 : -1;
            if (book.side() == direction) {
                refuse(direction > 0 ? QStringLiteral("多單建倉有誤，因目前部位仍有多單!!") : QStringLiteral("空單建倉有誤，因目前部位仍有空單!!"));
                return false;
            }
            // The other side is closed as a whole, at the price and whatever the bar; a refused
            // price leaves it closed.
            const int other = book.side();
            if (Status closed = book.close_all([&](const PositionEntry& e, float taken) {
                    return outlet.closed(e, taken, price, other, bar);
                });
                !closed)
                return closed.failure();
            if (inside(bar, price)) {
                book.append(opening(bar, direction, price, quantity));
            } else {
                refuse((direction > 0 ? QStringLiteral("多單建倉價位") : QStringLiteral("空單建倉價位")) + price_text + QStringLiteral("有誤!!"));
            }
            return true;
        }
        case u'3':
        case u'4': {
            const int direction = sub_action == u'3' ? 1 : -1;
            if (!inside(bar, price)) {
                refuse((direction > 0 ? QStringLiteral("多單加碼價位") : QStringLiteral("空單加碼價位")) + price_text + QStringLiteral("有誤!!"));
                return false;
            }
            if (book.side() != direction) {
                refuse(direction > 0 ? QStringLiteral("無倉位或目前為空單不可多單加碼!!") : QStringLiteral("無倉位或目前為多單不可空單加碼!!"));
                return false;
            }
            if (book.full()) return too_many_entries().failure();
            book.append(opening(bar, direction, price, quantity));
            return true;
        }
        case u'5':
        case u'6': {
            const int direction = sub_action == u'5' ? 1 : -1;
            if (book.empty()) return false;
            if (book.side() != direction) {
                refuse(direction > 0 ? QStringLiteral("多單平倉有誤，因目前部位為空單!!") : QStringLiteral("空單平倉有誤，因目前部位為多單!!"));
                return false;
            }
            if (Status closed = book.close_first_in(quantity, [&](const PositionEntry& e, float taken) {
                    return outlet.closed(e, taken, price, direction, bar);
                });
                !closed)
                return closed.failure();
            return true;
        }
        default: return false;
    }
}

}  // namespace kavo
