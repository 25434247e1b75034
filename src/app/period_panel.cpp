/*
 * Turns button numbers and period indexes into their captions from one table of minutes.
 */
#include "app/period_panel.h"

namespace kavo {

namespace {

constexpr int kMinutes[kPeriodButtons] = {5, 10, 15, 20, 30, 60, 90, 120, 150, 300};

}  // namespace

QString period_button_caption(int button) {
    if (button < 0 || button >= kPeriodButtons) return {};
    return QString::number(kMinutes[button]);
}

QString period_label(int period_index) {
    // An index before the first button gives a negative number, which the caption function answers
    // with an empty text.
    const QString minutes = period_button_caption(period_index - kFirstButtonPeriod);
    return minutes.isEmpty() ? QString() : minutes + QStringLiteral("分鐘線");
}

}  // namespace kavo
