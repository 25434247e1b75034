#pragma once
// The position statements' work on the book, shared by the chart's runner and the back-tester: the
// position signal fn::Signal as a whole, and the book part of the position action
// fn::PositionChange. What the two runs do differently around the book (where a refusal goes, what
// a close leaves behind) goes through a PositionOutlet.

#include "common/result.h"
#include "strategy/runner/position_arguments.h"
#include "strategy/runtime/position_book.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QString>

namespace kavo {

// The bar a statement acts on.
struct PositionBar {
    int bar = 0;
    float date = 0;
    float time = 0;
    BarPrices prices;
};

class PositionOutlet {
public:
    virtual ~PositionOutlet() = default;
    // A refused statement, its bar's stamp in front; the book is as the statement found it.
    virtual void refused(const QString& text) = 0;
    // `quantity` contracts of `entry` closed at `price` on `bar`, `side` the book's direction.
    virtual Status closed(const PositionEntry& entry, float quantity, float price, int side, const PositionBar& bar) {
        (void)entry, (void)quantity, (void)price, (void)side, (void)bar;
        return {};
    }
};

// fn::Signal from its token: kinds 1 and 2 open or add, 3 and 4 close oldest first. Quantity
// and price are read for every kind, so that a faulty one fails whatever the kind.
Status position_signal(StrategyRuntime& rt, const QString& token, const PositionBar& bar, PositionOutlet& outlet);

// fn::PositionChange's sub-action on the book, its quantity and price resolved: 1 and 2 open
// (closing the other side first), 3 and 4 add, 5 and 6 close oldest first, any other digit nothing.
// True when the sub-action acted on the book or drew its mark.
Result<bool> position_change(PositionBook& book, char16_t sub_action, int quantity, float price, const PositionBar& bar,
                             PositionOutlet& outlet);

}  // namespace kavo
