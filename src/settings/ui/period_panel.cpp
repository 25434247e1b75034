/*
 * Stacks the period buttons in one column and reports which was clicked. Visibility has one
 * source, state_: opening and closing change it first, and show_state then copies it to the
 * widget.
 */
#include "settings/ui/period_panel.h"

#include <QPushButton>

namespace kavo {

namespace {

constexpr int kButtonWidth = 44;
constexpr int kButtonHeight = 22;
constexpr int kMargin = 3;

}  // namespace

PeriodPanel::PeriodPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("P_min"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#P_min { background: rgb(16,16,16); border: 1px solid rgb(128,128,128); }"));
    for (int n = 0; n < kPeriodButtons; ++n) {
        auto* b = new QPushButton(period_button_caption(n), this);
        b->setObjectName(QStringLiteral("C_m%1").arg(n));
        b->setToolTip(period_label(n + kFirstButtonPeriod));
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(kMargin, kMargin + n * kButtonHeight, kButtonWidth, kButtonHeight);
        // The panel closes before the signal goes out, so a slot already finds panel_open() false.
        // The signal carries the button number n, not the period n + kFirstButtonPeriod used for
        // the tool tip.
        connect(b, &QPushButton::clicked, this, [this, n] {
            close_panel();
            emit picked(n);
        });
        buttons_[size_t(n)] = b;
    }
    resize(kButtonWidth + 2 * kMargin, kPeriodButtons * kButtonHeight + 2 * kMargin);
    show_state();
}

void PeriodPanel::c_min_click() {
    state_.toggle();
    show_state();
}

void PeriodPanel::close_panel() {
    state_.close();
    show_state();
}

void PeriodPanel::show_state() {
    setVisible(state_.open());
    // Sibling widgets may lie over the panel, so it comes to the front at each opening.
    if (state_.open()) raise();
}

}  // namespace kavo
