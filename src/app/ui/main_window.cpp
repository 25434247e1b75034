#include "app/ui/main_window.h"

#include "app/ui/debug_panel.h"
#include "chart/ui/chart_area.h"
#include "common/basic_number.h"
#include "marketdata/bar_backup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTime>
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
    chart_->product_combo()->addItems(state_.product_items);
    chart_->product_combo()->setCurrentText(state_.product_text);
    setCentralWidget(chart_);
    connect(chart_->navigation_strip(), &PictureBox::pressed, this,
            [this](Qt::MouseButton button, QPointF) { toggle_debug_panel(button); });

    starting_label_ = new QLabel(QString::fromUtf16(kStartingCaption), chart_->visible_chart());
    starting_label_->setObjectName(QStringLiteral("L_starting"));
    starting_label_->setStyleSheet(QStringLiteral("color: white; background: rgb(0,0,128); padding: 4px;"));
    starting_label_->adjustSize();
    starting_label_->move((chart_->visible_chart()->width() - starting_label_->width()) / 2, 120);

    connect(&clock_timer_, &QTimer::timeout, this, &MainWindow::tick_clock);
    clock_timer_.start(250);
    connect(&end_of_day_timer_, &QTimer::timeout, this, &MainWindow::test_end_of_day);
    end_of_day_timer_.start(59500);
    connect(&delay_timer_, &QTimer::timeout, this, [this] { delay_pending_ = false; });
    connect(&feed_timer_, &QTimer::timeout, this, &MainWindow::feed_tick);
    feed_timer_.setInterval(333);

    // Stage two runs once the window is on screen, exactly once.
    QTimer::singleShot(500, this, &MainWindow::start_stage_two);
    return true;
}

Result<SettingsTable> MainWindow::settings_table() {
    const QString file = state_.base_folder + QStringLiteral("\\qupon.fan");
    Result<QString> host = drives_.host_path(file);
    if (!host) return fail(host.error());
    Result<db::Database> db = db::Database::open(*host, config_.db_key, db::Database::Mode::Existing, file);
    if (!db) return fail(db.error());
    return SettingsTable(*db);
}

Result<db::Database> MainWindow::working_database() {
    const QString file = state_.base_folder + QStringLiteral("\\qupon%1.fan").arg(state_.instance_no);
    Result<QString> host = drives_.host_path(file);
    if (!host) return fail(host.error());
    return db::Database::open(*host, config_.db_key, db::Database::Mode::Existing, file);
}

void MainWindow::start_stage_two() {
    if (stage_two_done_) return;
    stage_two_done_ = true;

    debug_panel_ = new DebugPanel(this);
    debug_panel_->move(5, 470);
    debug_panel_->show();
    debug_panel_->hide();

    Result<SettingsTable> table = settings_table();
    if (!table) {
        std::fprintf(stderr, "kavo: %s\n", qUtf8Printable(table.error()));
        return;  // stage two ends silently; the window keeps what it has
    }
    const std::optional<ServerBases> bases = read_server_bases(*table, notifier_);
    if (!bases) {
        close();
        return;
    }
    bases_ = *bases;

    chart_->product_combo()->clear();
    chart_->product_combo()->addItems(full_product_items());
    Result<InstanceProduct> product = read_instance_product(*table, state_.instance_no);
    if (!product) {
        std::fprintf(stderr, "kavo: %s\n", qUtf8Printable(product.error()));
        return;
    }
    product_ = *product;
    state_.product_code = product_.code;
    chart_->product_combo()->setCurrentText(product_.caption);
    bars_->product_index = product_.product_index;
    bars_->build_period_boundaries(product_.product_index);

    Result<db::Database> working = working_database();
    if (!working) {
        notifier_.message(working.error());
        return;
    }
    if (Status loaded = bars_->load_bars(*working); !loaded) {
        notifier_.message(loaded.error());
        return;
    }
    chart_->product_label()->setText(product_.label);

    if (Status built = bars_->build_display_bars(); !built) notifier_.message(built.error());
    chart_->redraw_all();
    bars_->build_day_index();
    chart_->present_chart();
    starting_label_->hide();
}

void MainWindow::tick_clock() {
    chart_->clock_label()->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
}

void MainWindow::test_end_of_day() {
    const QTime now = QTime::currentTime();
    if (!is_end_of_day(now.hour(), now.minute(), now.second())) return;
    // The day's end skips shut-down: nothing is saved.
    shut_down_done_ = true;
    QApplication::exit(0);
}

void MainWindow::feed_tick() {
    // The live bar update arrives with online mode; offline a tick only presents the chart.
    chart_->present_chart();
}

void MainWindow::delay(int ms) {
    if (ms < 1) return;
    delay_pending_ = true;
    delay_timer_.start(ms);
    while (delay_pending_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    delay_timer_.stop();
}

void MainWindow::toggle_debug_panel(Qt::MouseButton button) {
    if (button != Qt::RightButton || !chart_->crosshair_on || !debug_panel_) return;
    debug_panel_on_ = !debug_panel_on_;
    debug_panel_->setVisible(debug_panel_on_);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (chart_) chart_->apply_window_size(event->size().width() * 15.0, event->size().height() * 15.0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    shut_down();
    event->accept();
}

void MainWindow::shut_down() {
    if (shut_down_done_ || !bars_) return;
    shut_down_done_ = true;
    if (Result<SettingsTable> table = settings_table(); !table) {
        notifier_.message(table.error());
    } else if (Status saved = table->save(QStringLiteral("pt"), {format_pane_row(state_.settings.pane_indicator), {}, {}, {}});
               !saved) {
        notifier_.message(saved.error());
    }
    if (state_.settings.bar_backup_on) {
        Result<db::Database> working = working_database();
        Result<CodePage> page = CodePage::named(config_.code_page);
        Result<QString> file = drives_.host_path(state_.base_folder + QStringLiteral("\\ksave5%1.dat").arg(state_.product_code));
        Status written = !working ? Status(fail(working.error()))
                         : !page  ? Status(fail(page.error()))
                         : !file  ? Status(fail(file.error()))
                                  : write_bar_backup(*working, *file, *page);
        if (!written) notifier_.message(written.error());
    }
    if (debug_panel_) debug_panel_->close();
}

}  // namespace kavo
