#pragma once
// The stored rows of the three panes' indicators and their parameters, and of the six moving
// averages of the chart: the formats of rows "pt", "<stem><pane>" and "ma3n".

#include "chart/moving_averages.h"
#include "chart/pane_indicators.h"
#include "common/result.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace kavo {

inline constexpr const char* kDefaultPaneRow = "000102";

// "000102" -> {0, 1, 2}; nullopt when shorter than six characters or not digits.
std::optional<std::array<int16_t, kPaneCount>> parse_pane_row(const QString& row);
QString format_pane_row(const std::array<int16_t, kPaneCount>& codes);

// The numbers of a parameter row, as many as the indicator has; nullopt when not digits or short.
std::optional<std::array<int16_t, 3>> parse_param_row(const QString& row, int parameter_count);

inline constexpr const char* kDefaultMaRow = "1001000020000300006000090001200";

// 31 characters: per average [shown][ema][period, 3 digits], then the hide switch ("1" hides).
std::optional<MaSettings> parse_ma_row(const QString& row);
QString format_ma_row(const MaSettings& settings);

}  // namespace kavo
