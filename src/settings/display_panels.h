#pragma once
// The two small panels that choose what the chart shows besides the candles: the pane indicator
// chooser P_pt and the moving-average panel P_ma. These models hold what the panels' controls
// hold; the widgets only show them.

#include "platform/settings_table.h"
#include "settings/display_settings.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace kavo {

class IndicatorChooser {
public:
    // The pane is the window's chooser_pane, which the strategy runner may set too.
    explicit IndicatorChooser(int16_t& pane) : pane_(pane) {}

    bool open() const { return open_; }
    int pane() const { return pane_; }

    // C_ana(index): closes an open chooser; else opens it for the pane and gives the panel's new
    // top in twips, beside a shown pane; a pane not shown keeps the panel's last place.
    std::optional<int> ana_click(int index, int pane_count, int chart_height, int pane_height);
    // C_pt_cancle, and the closing before a choice.
    void close();
    // C_pt(code): closes and gives the pane to choose for; the caller makes the choice, then
    // calls finish() to forget the pane.
    int begin_choice();
    void finish() { pane_ = -1; }

private:
    int16_t& pane_;
    bool open_ = false;
};

// The controls of P_ma: per average its ticks and the period box's text, and the hide switch.
struct MaPanelFields {
    std::array<bool, kMaCount> shown{};
    std::array<QString, kMaCount> period;
    std::array<bool, kMaCount> ema{};
    bool hide = false;
};

class MaPanelModel {
public:
    // The averages are those the chart paints with, so that the hide switch shows at its next paint.
    explicit MaPanelModel(MaSettings& settings) : settings_(settings) {}

    bool open() const { return open_; }
    MaPanelFields fields;

    // C_ma_setup on a closed panel: reads row ma3n (a missing row is added with the default) and
    // fills the fields; on an open one it only closes. A row that is not of the format leaves the
    // panel closed and the averages as they are.
    Status setup_click(SettingsTable& table);
    // C_ma_ok: the fields into the averages and row ma3n, then closed. A period box that does not
    // hold a whole number from 0 to 999 is refused with its message; nothing is stored then and
    // the panel stays open. So does a failed write, with the averages as they were.
    Status ok_click(SettingsTable& table);
    // C_ma_cancle: closed; the averages stay as they are.
    void cancel_click() { open_ = false; }
    // Chk_mah: the averages' hide switch follows the box at once; only OK stores it.
    void hide_click(bool ticked);

    // The message for a period box of average 0 to 5 that is refused.
    static QString bad_period_message(int average);

private:
    MaSettings& settings_;
    bool open_ = false;
};

}  // namespace kavo
