#pragma once
// The read-out beside an indicator pane: the names and values of the pane's outputs at one bar,
// read from what the pane's last paint left in the value store. It computes no indicator.

#include "chart/pane_frame.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace kavo {

inline constexpr int kReadoutPairs = 4;  // outputs 1 to 3 in columns 3p + k, a fourth in 9 + p

// One name and value pair; a property left empty keeps what the label shows.
struct ReadoutPair {
    std::optional<bool> visible;
    std::optional<QString> name;
    std::optional<QString> value;
    std::optional<uint32_t> name_colour;
};

struct PaneReadout {
    bool changed = false;  // false: no bar, the labels stay as they are
    bool program = false;  // the program's own lines stand in the places of the pairs
    std::array<ReadoutPair, kReadoutPairs> pairs;
};

// "##0.00", and the arrow against the value of the row before ("" when equal).
QString readout_fixed(float value);
QString trend_arrow(float value, float before);

// The row of `bar` in a column whose row count is `count`, the last one being the view's last
// bar's; may fall before row 1.
inline int readout_row(int count, int bar, int last_bar) { return count + bar - last_bar; }

// Pane 0 to 2 showing `indicator` with its parameters n, m, s at `bar`.
PaneReadout pane_readout(int pane, int indicator, const std::array<int16_t, 3>& params, const PaneValues& values,
                         const BarTable* bars, int bar, int last_bar);

}  // namespace kavo
