#include "app/ui/main_window.h"

#include "chart/ui/chart_area.h"

#include "common/basic_number.h"

#include <QDate>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <cstdio>

namespace kavo {

MainWindow::MainWindow(const QString& data_root, const InstallConfig& config, Notifier& notifier, QWidget* parent)
    : QMainWindow(parent), drives_(data_root), config_(config), notifier_(notifier), locks_(data_root) {
    setObjectName(QStringLiteral("F_main"));
    setWindowTitle(QString::fromUtf16(kMainWindowTitle));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0));
    setPalette(palette);
    resize(1024, 740);
}

MainWindow::~MainWindow() = default;

bool MainWindow::load() {
    StartupStageOne stage(drives_, config_, locks_, notifier_, QDate::currentDate());
    const StartupStageOne::Outcome outcome = stage.run(state_);
    if (outcome == StartupStageOne::Outcome::Failed && !stage.detail().isEmpty()) {
        std::fprintf(stderr, "kavo: %s: %s\n", qUtf8Printable(stage.step()), qUtf8Printable(stage.detail()));
    }
    if (outcome != StartupStageOne::Outcome::Started) return false;

    bars_ = std::make_unique<BarBook>(state_.session_times, state_.period_step, runner_);
    runner_.fresh_run = state_.fresh_run;
    bars_->bar_capacity = state_.bar_capacity;
    bars_->period_index = state_.period_index;
    bars_->daylight_end = float(read_number(state_.settings.daylight_end).value_or(0));
    chart_ = new ChartArea(*bars_, runner_, state_.chart_style, this);
    chart_->set_pane_labels(state_.pane_labels);
    setCentralWidget(chart_);

    starting_label_ = new QLabel(QString::fromUtf16(kStartingCaption), chart_->visible_chart());
    starting_label_->setObjectName(QStringLiteral("L_starting"));
    starting_label_->setStyleSheet(QStringLiteral("color: white; background: rgb(0,0,128); padding: 4px;"));
    starting_label_->adjustSize();
    starting_label_->move((chart_->visible_chart()->width() - starting_label_->width()) / 2, 120);

    // Stage two runs once the window is on screen.
    QTimer::singleShot(500, this, &MainWindow::start_stage_two);
    return true;
}

void MainWindow::start_stage_two() {
    const QString file = state_.base_folder + QStringLiteral("\\qupon%1.fan").arg(state_.instance_no);
    Result<QString> host = drives_.host_path(file);
    if (host) {
        Result<db::Database> working = db::Database::open(*host, config_.db_key, db::Database::Mode::Existing, file);
        if (!working) {
            notifier_.message(working.error());
        } else if (Status loaded = bars_->load_bars(*working); !loaded) {
            notifier_.message(loaded.error());
        }
    }
    if (Status built = bars_->build_display_bars(); !built) notifier_.message(built.error());
    bars_->build_day_index();
    chart_->redraw_all();
    chart_->present_chart();
    starting_label_->hide();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (chart_) chart_->apply_window_size(event->size().width() * 15.0, event->size().height() * 15.0);
}

}  // namespace kavo
