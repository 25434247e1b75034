#pragma once
// P_pt, the pane indicator chooser opened by C_ana(0..2) on the panes' scale boxes, and P_ma,
// the moving-average panel opened by C_ma_setup. Their state lives in settings/display_panels.h.

#include "settings/display_panels.h"

#include <QFrame>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavo {

class ChartArea;

inline constexpr const char16_t* kChooserTitle = u"指 標 選 擇";
inline constexpr const char16_t* kMaPanelTitle = u"均線設定";

class PaneChooserPanel : public QFrame {
    Q_OBJECT
public:
    // Puts C_ana(0..2) on the chart's pane scale boxes; `choose` makes the choice for a pane.
    PaneChooserPanel(IndicatorChooser& model, ChartArea& chart, std::function<void(int pane, int code)> choose);

    void ana_click(int index);
    void pt_click(int code);
    void cancel_click();

    QPushButton* ana_button(int pane) const { return ana_[size_t(pane)]; }
    QPushButton* indicator_button(int code) const { return buttons_[size_t(code)]; }
    QPushButton* close_button() const { return close_; }

private:
    IndicatorChooser& model_;
    ChartArea& chart_;
    std::function<void(int, int)> choose_;
    std::array<QPushButton*, kPaneCount> ana_{};
    std::array<QPushButton*, kPaneIndicatorCount> buttons_{};
    QPushButton* close_ = nullptr;
};

class MaPanel : public QFrame {
    Q_OBJECT
public:
    struct Hooks {
        std::function<Result<SettingsTable>()> settings_table;
        std::function<void(const Status&)> report;
        // After OK stored the averages: the chart paints them and shows itself.
        std::function<void()> saved;
    };
    MaPanel(MaPanelModel& model, Hooks hooks, QWidget* parent = nullptr);

    void setup_click();   // C_ma_setup
    void ok_click();      // C_ma_ok
    void cancel_click();  // C_ma_cancle

    QCheckBox* shown_box(int average) const { return shown_[size_t(average)]; }
    QLineEdit* period_box(int average) const { return period_[size_t(average)]; }
    QCheckBox* ema_box(int average) const { return ema_[size_t(average)]; }
    QCheckBox* hide_box() const { return hide_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    void show_fields();
    void take_fields();

    MaPanelModel& model_;
    Hooks hooks_;
    std::array<QCheckBox*, kMaCount> shown_{};
    std::array<QLineEdit*, kMaCount> period_{};
    std::array<QCheckBox*, kMaCount> ema_{};
    QCheckBox* hide_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace kavo
