/*
 * Looks up period texts in one table, by button or by period index; values outside it give an
 * empty string.
 */
#include "settings/period_panel.h"

#include "strategy/program/periods.h"

namespace kavo {

QString period_button_caption(int button) {
    if (button < 0 || button >= kPeriodButtons) return {};
    return QString::number(kMinutePeriods[size_t(button)].minutes);
}

QString period_label(int period_index) {
    // Index 2 becomes button 0; smaller indexes turn negative.
    const int button = period_index - kFirstButtonPeriod;
    if (button < 0 || button >= kPeriodButtons) return {};
    return QString::fromUtf16(kMinutePeriods[size_t(button)].long_text);
}

}  // namespace kavo
