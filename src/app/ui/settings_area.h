#pragma once
// The settings panels: P_sys with the quote source choice, the chart's display panels P_pt and
// P_ma, the period panel P_min, and the import panel P_dde with the imported values it shows.
// P_sys, P_ma and P_min are hidden until their buttons open them, and are built then.

#include "app/main_context.h"
#include "settings/quote_source_choice.h"

#include <QObject>
#include <memory>

namespace kavo {

class ChartArea;
class ChartBarsController;
class ImportPanel;
class ImportedInfoTable;
class IndicatorChooser;
class MaPanel;
class MaPanelModel;
class OnlineArea;
class PaneChooserPanel;
class PeriodPanel;
class StrategyArea;
class SystemPanel;

class SettingsArea : public QObject {
public:
    // The import panel and its table, which the strategy's runtime reads.
    SettingsArea(MainContext& context, ChartArea& chart, QWidget& window);
    ~SettingsArea() override;

    // The panels, once the strategy's run is there to take their settings.
    void make_panels(StrategyArea& strategy, const OnlineArea& online);
    // Stage two: the bar buttons' quote source switches and their backup setting.
    void attach_bar_buttons(ChartBarsController& bar_buttons);

    QuoteSourceChoice& quote_source() { return quote_source_; }
    // The sixteen source options locked while online, also before P_sys is built.
    void enable_source_options(bool enabled);
    ImportPanel* import_panel() const { return import_panel_; }      // P_dde
    ImportedInfoTable* imported_info() { return imported_info_.get(); }
    // The lazily built panels: null until first opened.
    SystemPanel* system_panel() const { return system_panel_; }      // P_sys
    PeriodPanel* period_panel() const { return period_panel_; }      // P_min
    PaneChooserPanel* pane_chooser() const { return pane_chooser_; } // P_pt
    MaPanel* ma_panel() const { return ma_panel_; }                  // P_ma

private:
    void make_system_panel();
    void make_display_panels();
    void make_period_panel();
    // Each fills itself from memory as it stands, which is what it would show had it been built at
    // start: only the panel itself writes what it shows, and the quote source goes to memory first.
    SystemPanel& built_system_panel();
    MaPanel& built_ma_panel();
    PeriodPanel& built_period_panel();
    void pass_on_system_settings();
    // The chart takes a period index 2 to 11, as a period button does.
    void switch_period(int period_index);
    // C_m(button): a pick during a strategy pass waits for the pass to end, since the rebuild and
    // the letter shift would change the bars and the program under it.
    void pick_period(int button);

    MainContext& context_;
    ChartArea& chart_;
    QWidget& window_;
    StrategyArea* strategy_ = nullptr;
    const OnlineArea* online_ = nullptr;
    ChartBarsController* bar_buttons_ = nullptr;
    QuoteSourceChoice quote_source_;
    ImportPanel* import_panel_ = nullptr;
    std::unique_ptr<ImportedInfoTable> imported_info_;
    SystemPanel* system_panel_ = nullptr;
    bool source_options_enabled_ = true;
    std::unique_ptr<IndicatorChooser> chooser_;
    PaneChooserPanel* pane_chooser_ = nullptr;
    std::unique_ptr<MaPanelModel> ma_model_;
    MaPanel* ma_panel_ = nullptr;
    PeriodPanel* period_panel_ = nullptr;
    int pending_period_button_ = -1;
};

}  // namespace kavo
