#pragma once
// F_fig, 回測績效走勢圖: the equity curve of the last back-test, drawn once into its picture 200 ms
// after it opens and never again while it stays open.

#include "backtest/trade_rows.h"
#include "common/notifier.h"
#include "common/result.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QTimer;

namespace kavo {

class DriveMapper;
class PictureBox;
struct EquityChart;

struct EquityChartSetup {
    // Table perform as it is at the draw.
    std::function<Result<std::vector<BacktestTrade>>()> read_rows;
    QString report_month = QStringLiteral("全部");
    float money_per_point = 0;
    float cost_per_lot = 0;
    // 列印: on the default printer, or with none set up into base_folder\equity_chart.pdf.
    const DriveMapper* drives = nullptr;
    QString base_folder;
    // In place of that: the PDF's path when it went to one, empty for a printer.
    std::function<Result<QString>(const QImage&)> print;
    Notifier* notifier = nullptr;  // message boxes when none
};

class EquityChartWindow : public QWidget {
    Q_OBJECT
public:
    explicit EquityChartWindow(EquityChartSetup setup, QWidget* parent = nullptr);
    ~EquityChartWindow() override;

    PictureBox* picture() const { return picture_; }       // P_m
    QPushButton* print_button() const { return print_; }   // C_print
    QTimer* timer() const { return timer_; }               // Timer1

    // Timer1's first tick: read the rows and draw, or tell that there is nothing to chart and
    // close. Only the first call does anything.
    void draw();
    void show_centred();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void paint(const EquityChart& chart);
    void print_chart();

    EquityChartSetup setup_;
    std::unique_ptr<Notifier> own_notifier_;
    PictureBox* picture_ = nullptr;
    QPushButton* print_ = nullptr;
    QTimer* timer_ = nullptr;
    bool drawn_ = false;
};

}  // namespace kavo
