#pragma once
// The window side of the output statements: the sixteen information rows over the main chart
// and the panes, the Debug rows of the bar under the cross-hair in the debug panel, and what the
// statements send out (SMS, shared values) through the main window's settings.

#include "app/statement_sms.h"
#include "platform/database.h"
#include "settings/system_sms.h"

#include <QObject>
#include <QPoint>
#include <array>
#include <functional>

class QLabel;

namespace kavo {

class ChartArea;
class DebugPanel;
class PictureBox;
class StrategyRunner;

inline constexpr int kProgramRowLabels = 16;

class RunOutputsView : public QObject {
    Q_OBJECT
public:
    // What the main window lends; each may stay empty, and the view then does without it.
    struct Hooks {
        std::function<bool()> online;
        std::function<SystemSmsInputs()> sms_inputs;
        std::function<Result<db::Database>()> settings_database;
        std::function<DebugPanel*()> debug_panel;
        std::function<bool()> debug_panel_on;
    };

    RunOutputsView(ChartArea& chart, StrategyRunner& runner, QObject* parent);

    Hooks hooks;
    StatementSms sms;

    // Area -1 the main chart, 0 to 2 the panes: each of its four rows shows the label, a blank
    // and the text of its last entry, at the entry's x and in its colour; a row without entries
    // is hidden.
    void show_program_rows(int area);
    void hide_program_rows();
    // The same for the entry of `bar`; the bar just before the first entry shows the label alone.
    void show_program_rows_at(int area, int bar);
    // The shown values of a bar: the main chart's, and a pane's when it shows the program's
    // indicator.
    void show_values_at(int area, int bar);
    // With the debug panel on and the strategy running: the bar's Debug rows beside the cursor,
    // or no panel when the bar has none.
    void crosshair_readout(int bar, QPoint global);
    // The bar whose place on the main chart (and on the panes, which share its x) holds `x` twips.
    int bar_under(double x_twips) const;

    QLabel* row_label(int index) const { return labels_[size_t(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ChartArea& chart_;
    StrategyRunner& runner_;
    PictureBox* main_picture_ = nullptr;
    std::array<PictureBox*, 3> pane_pictures_{};
    std::array<QLabel*, kProgramRowLabels> labels_{};
};

}  // namespace kavo
