#pragma once
// The widget of P_min: a column of the ten period buttons beside the tool strip.

#include "settings/period_panel.h"

#include <QFrame>
#include <array>

class QPushButton;

namespace kavo {

class PeriodPanel : public QFrame {
    Q_OBJECT
public:
    explicit PeriodPanel(QWidget* parent = nullptr);

    void c_min_click();  // opens when closed, closes when open
    void close_panel();
    bool panel_open() const { return state_.open(); }
    QPushButton* period_button(int button) const { return buttons_[size_t(button)]; }  // C_m(button)

signals:
    // C_m(button) was clicked; the panel is closed already.
    void picked(int button);

private:
    void show_state();

    PeriodPanelState state_;
    std::array<QPushButton*, kPeriodButtons> buttons_{};
};

}  // namespace kavo
