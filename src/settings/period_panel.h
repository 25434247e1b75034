#pragma once
// P_min, the bar period panel that C_min opens: ten buttons C_m(0) to C_m(9), button n choosing
// period index n + 2 (5 to 300 minutes).

#include "strategy/program/periods.h"

#include <QString>

namespace kavo {

// One button a minute period.
inline constexpr int kPeriodButtons = int(kMinutePeriods.size());
// The period index of button 0; display bars know no period below it.
inline constexpr int kFirstButtonPeriod = kMinutePeriods.front().file_code - kPeriodCodeBase;

// The caption of C_m(button), "5" to "300"; empty for no such button.
QString period_button_caption(int button);
// The text of L_k_stylus for a period index, "5分鐘線" to "300分鐘線"; empty for a period without
// a button, whose pick leaves the label as it was.
QString period_label(int period_index);

// period_panel_open: closed at start, toggled by C_min, closed by every pick.
class PeriodPanelState {
public:
    bool open() const { return open_; }
    void toggle() { open_ = !open_; }
    void close() { open_ = false; }

private:
    bool open_ = false;
};

}  // namespace kavo
