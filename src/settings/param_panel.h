#pragma once
// P_par: the parameters of one pane's indicator, edited in three boxes and kept in the rows
// "<stem><pane>" of the settings. One set of boxes serves every pane and indicator; they show
// what the last load put there, from the panel or from the pane chooser.

#include "platform/settings_table.h"
#include "settings/display_settings.h"

#include <QString>
#include <array>
#include <cstdint>

namespace kavo {

inline constexpr const char16_t* kParamPanelCaption = u"參數設定";

struct ParamBoxes {
    QString title = QString::fromUtf16(kParamPanelCaption);
    std::array<bool, 3> shown{true, true, true};
    std::array<QString, 3> captions{QStringLiteral("參數"), QStringLiteral("參數"), QStringLiteral("參數")};
    std::array<QString, 3> texts{QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10")};
};

// The settings row of a pane's indicator: "<stem><pane>".
inline QString param_row_key(const PaneIndicator& info, int pane) {
    return QLatin1String(info.stem) + QString::number(pane);
}

// MACD, RSI, wRSI and MTM keep three-digit fields, so their boxes hold 0 to 999.
bool has_param_fields(int code);
int max_param_value(int code);

// The pane's indicator into the boxes, and the row of the pane and indicator (added with its
// default when missing) into the boxes and pane_params. A row that does not hold its numbers
// loads the default instead and is reported; it is left for the next store. OBV and the
// program indicator read no row; a code outside 0 to 13 changes nothing.
Status load_pane_params(int pane, int code, SettingsTable* table, std::array<int16_t, 3 * kPaneCount>& pane_params,
                        ParamBoxes& boxes);

// Where the panel's top goes for pane 0 to 2, in twips; nothing for a pane not shown.
std::optional<int> param_panel_top(int pane, int pane_count, int chart_height, int pane_height);

class ParamPanel {
public:
    ParamPanel(std::array<int16_t, kPaneCount>& pane_indicator, std::array<int16_t, 3 * kPaneCount>& pane_params)
        : pane_indicator(pane_indicator), pane_params(pane_params) {}

    std::array<int16_t, kPaneCount>& pane_indicator;
    std::array<int16_t, 3 * kPaneCount>& pane_params;
    ParamBoxes boxes;
    bool open = false;  // param_panel_open
    int pane = -1;      // param_pane

    // C_d1(pane): closes an open panel, else opens it loaded for the pane.
    Status toggle(int pane, SettingsTable* table);
    // C_par_ok: every box must hold a whole number the indicator can keep; otherwise nothing is
    // stored and the panel stays open. A hidden box that holds none keeps the pane's entry.
    // The caller repaints the pane that was stored.
    Status store(SettingsTable* table);
    // C_par_cancle.
    void close();
};

}  // namespace kavo
