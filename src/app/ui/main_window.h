#pragma once

#include "app/startup.h"
#include "marketdata/bar_book.h"

#include <QMainWindow>
#include <memory>

class QLabel;

namespace kavo {

class ChartArea;

inline constexpr const char16_t* kMainWindowTitle = u"KAVO程式交易策略平台 v8.5c";

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(const QString& data_root, const InstallConfig& config, Notifier& notifier, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Stage one of start-up, before the window is shown; false when the program must end.
    bool load();
    // Stage two: the bars of this copy's working data base on the chart.
    void start_stage_two();

    const MainState& state() const { return state_; }
    BarBook& bars() { return *bars_; }
    ChartArea& chart() { return *chart_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DriveMapper drives_;
    const InstallConfig& config_;
    Notifier& notifier_;
    InstanceLocks locks_;
    MainState state_;
    RunnerFlags runner_;
    std::unique_ptr<BarBook> bars_;
    ChartArea* chart_ = nullptr;
    QLabel* starting_label_ = nullptr;
};

}  // namespace kavo
