#pragma once
// The information rows L_disp_txt (0 to 21) on P_main_r and the pane names, kept in step with
// their model.

#include "app/chart_side.h"

#include <QObject>
#include <array>
#include <functional>

class QLabel;

namespace kavo {

class ChartArea;

class ChartSideView : public QObject {
    Q_OBJECT
public:
    ChartSideView(ChartArea& chart, ChartSide& model);

    // The settings table, opened for each change of a pane's parameters.
    std::function<Result<SettingsTable>()> settings_table;
    // A choice loaded the parameter panel's boxes.
    std::function<void()> params_loaded;

    ChartSide& model() { return model_; }
    QLabel* row_label(int row) const { return labels_[size_t(row)]; }

    void set_info_row(int row, const InfoRowLook& look);
    void clear_rows();
    Status choose_indicator(int pane, int code);
    Status choose_program_indicator(int pane);
    // Panes that a program switched to its own indicator show what they showed before again.
    void restore_own_indicators();
    void set_pane_name(int pane, const QString& name);
    Status set_params(int pane, float p1, float p2, float p3);

private:
    void show_row(int row);
    // The chart follows a choice of the model's.
    void show_pane_choice(int pane);

    ChartArea& chart_;
    ChartSide& model_;
    std::array<QLabel*, kInfoRowCount> labels_{};
};

}  // namespace kavo
