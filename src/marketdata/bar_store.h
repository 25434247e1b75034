#pragma once
// Table ts5 of a copy's working data base qupon<N>.fan: the chart's five-minute bars, kept so that
// the next start shows them at once. Dates are written in the date form of the text columns
// (six digits, or the decade letter and five digits), times as four digits.

#include "common/result.h"
#include "marketdata/bar_table.h"
#include "platform/database.h"

#include <QString>
#include <optional>

namespace kavo {

// ts5 becomes rows 1 to count of `bars`, in one transaction: on any failure (a bar whose date,
// time or volume cannot be written, a data-base error) ts5 stays as it was.
Status store_bars(db::Database& working, const BarTable& bars);

// The texts of a bar's date and time as the bar tables store them; nothing for a non-date.
std::optional<QString> stored_date_text(float date);
std::optional<QString> stored_time_text(float time);

}  // namespace kavo
