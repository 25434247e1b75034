#pragma once
// The widgets of P_par over the chart and the buttons C_d1(0) to C_d1(2) on the panes' right
// scale boxes; they show the ParamPanel model and forward its clicks.

#include "settings/param_panel.h"

#include <QFrame>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavo {

class ChartArea;

class ParamPanelView : public QFrame {
    Q_OBJECT
public:
    struct Hooks {
        std::function<Result<SettingsTable>()> settings_table;
        std::function<void(const Status&)> report;  // a message for what was refused
    };

    ParamPanelView(ChartArea& chart, ParamPanel& model, Hooks hooks);

    ParamPanel& model() { return model_; }
    void c_d1_click(int pane);
    void ok_click();
    void cancel_click();
    // The boxes again after a load from elsewhere (the pane chooser).
    void show_boxes();

    QPushButton* pane_button(int pane) const { return pane_buttons_[size_t(pane)]; }
    QLabel* caption() const { return caption_; }
    QLabel* label(int k) const { return labels_[size_t(k)]; }
    QLineEdit* box(int k) const { return boxes_[size_t(k)]; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    void take_boxes();

    ChartArea& chart_;
    ParamPanel& model_;
    Hooks hooks_;
    std::array<QPushButton*, 3> pane_buttons_{};
    QLabel* caption_ = nullptr;
    std::array<QLabel*, 3> labels_{};
    std::array<QLineEdit*, 3> boxes_{};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace kavo
