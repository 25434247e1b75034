#pragma once
// What the window shows beside the main chart and names over the panes: the 22 information
// rows, and the indicator of each pane with its parameters. The labels follow this model.

#include "settings/settings.h"
#include "strategy/runner/strategy_runner.h"

#include <QString>
#include <array>
#include <cstdint>

namespace kavo {

struct ParamBoxes;

inline constexpr int kInfoRowCount = 22;
inline constexpr uint32_t kInfoWhite = 0xFFFFFF;

struct InfoRow {
    using Align = InfoRowLook::Align;
    QString text;
    int font_size = 9;
    bool bold = false;
    bool italic = false;
    QString font_name;  // empty: the window's font
    uint32_t text_colour = 0xFFFFFF;
    uint32_t back_colour = 0;
    Align align = Align::Left;
};

class ChartSide {
public:
    // The pane tables are the window's settings in memory, which shut-down saves.
    ChartSide(std::array<int16_t, kPaneCount>& pane_indicator, std::array<int16_t, 3 * kPaneCount>& pane_params)
        : pane_indicator(pane_indicator), pane_params(pane_params) {}

    std::array<InfoRow, kInfoRowCount> rows;
    std::array<int16_t, kPaneCount>& pane_indicator;
    std::array<int16_t, 3 * kPaneCount>& pane_params;  // entry pane + 3k is parameter k + 1
    std::array<QString, kPaneCount> pane_names;
    // The parameter panel's boxes, which every choice loads too.
    ParamBoxes* param_boxes = nullptr;

    // The parts of the look that are given; a row outside 0 to 21 is left alone.
    void apply(int row, const InfoRowLook& look);
    // The clear-screen button: every row empty on white.
    void clear_rows();

    // The pane chooser: the pane shows the indicator, named by its caption, with the parameters
    // stored for it and the pane, a missing row first added with the indicator's default.
    // Code 13, the program's, and OBV have none. A pane outside 0 to 2 or a code outside 0 to
    // 13 changes nothing.
    Status choose_indicator(int pane, int code, SettingsTable* table);
    // A program's own indicator (code 13) in the pane, which remembers what it showed before, so
    // that the next program loaded finds the pane as the user left it.
    Status choose_program_indicator(int pane, SettingsTable* table);
    // The indicator the pane showed before a program switched it to its own; -1 when the pane
    // was not switched by a program since the user's last choice.
    int own_indicator(int pane) const { return own_indicator_[size_t(pane)]; }
    // The pane's parameters become the values rounded, and its indicator's row, when it has one
    // and it exists, holds them: three fields of three digits for MACD, RSI, wRSI and MTM, else
    // the first as it stands. A value beyond three digits is not written into a field row.
    Status set_params(int pane, float p1, float p2, float p3, SettingsTable* table);

private:
    std::array<int16_t, kPaneCount> own_indicator_{-1, -1, -1};
};

}  // namespace kavo
