#pragma once
// The price chart as the bar buttons and online mode see it, recording its repaints.

#include "marketdata/chart_bars.h"

#include <QStringList>

class RecordingChart : public kavo::ChartPainter {
public:
    explicit RecordingChart(QStringList& calls) : calls_(calls) {}
    void redraw_all() override { calls_ << "redraw"; }
    void present_chart() override { calls_ << "present"; }
    void paint_moving_averages() override { calls_ << "averages"; }

private:
    QStringList& calls_;
};
