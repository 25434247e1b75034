#pragma once
// The reference data bases that the fundamentals built-ins read (the trade concentration of a
// price level, the weighted index's daily change). The runtime's owner supplies them; a runtime
// without them finds no rows.

#include "common/result.h"

#include <QString>
#include <optional>
#include <vector>

namespace kavo {

class ReferenceData {
public:
    virtual ~ReferenceData() = default;
    // The weight of the first row for the stock at the price (two decimals); none without a row.
    virtual Result<std::optional<float>> trade_concentration(const QString& stock_code, double price) const = 0;
    // The index changes of the days dated at or before `date_bound` (a date text as the date
    // column writes it), newest first, at most `rows` of them; all of them when `rows` < 0.
    virtual Result<std::vector<float>> index_changes(const QString& date_bound, int rows) const = 0;
};

}  // namespace kavo
