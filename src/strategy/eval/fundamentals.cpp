#include "strategy/eval/fundamentals.h"

namespace kavo {

double concentration_price(double price, int) { return price; }
Result<float> read_trade_concentration(const StrategyRuntime&, int) { return 0.0f; }
Result<float> read_index_change(const StrategyRuntime&, int) { return 0.0f; }
std::unique_ptr<ReferenceData> installed_reference_data(const DriveMapper&, QString, QString) { return nullptr; }

}  // namespace kavo
