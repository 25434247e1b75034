/*
 * Keeps sixteen labels, four on the main chart and four on each of three panes, in step with the
 * tables the strategy runner holds. The constructor installs callbacks on the chart, so the
 * chart's read-outs pull the rows and values of the bar they name, while an event filter turns
 * mouse moves over the main chart into a Debug read-out. The StrategyPanel methods at the end
 * reach the view through outputs_view(), which builds it on first use; those that depend on a hook
 * answer false or a failure while it is empty.
 */
#include "app/ui/run_outputs_view.h"

#include "app/shared_values.h"
#include "app/ui/debug_panel.h"
#include "app/ui/strategy_panel.h"
#include "chart/ui/chart_area.h"
#include "chart/ui/picture_box.h"
#include "common/basic_number.h"
#include "strategy/runner/run_marks.h"
#include "strategy/runner/strategy_runner.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

#include <cmath>

namespace kavo {

namespace {

// With the pitch below, row 2 of a picture starts at 30 + 2 * 255 = 540 twips.
constexpr double kRowTop = 30;     // twips, the first row's top edge
constexpr double kRowPitch = 255;  // twips between rows

// Labels are reused from entry to entry, so a colour that is no number, or does not fit 32 bits,
// leaves the previous entry's colour standing.
void set_colour(QLabel* label, const QString& colour) {
    const auto number = read_number(colour);
    if (!number) return;
    const auto whole = to_int32(*number);
    if (!whole) return;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, basic_colour(long(*whole)));
    label->setPalette(p);
}

// Moves the label sideways only, as its row's height is fixed by the constructor. An unreadable x
// keeps the last position.
void set_left(QLabel* label, const QString& x) {
    const auto number = read_number(x);
    if (!number) return;
    const auto whole = to_int32(*number);
    if (!whole) return;
    label->move(to_pixels(*whole), label->y());
}

// A null entry gives the label and its blank alone, in whatever colour and place the row had
// before.
void show_entry(QLabel* label, const QString& name, const ProgramRowEntry* entry) {
    if (entry) {
        set_colour(label, entry->colour);
        set_left(label, entry->x);
    }
    label->setText(name + u' ' + (entry ? entry->text : QString()));
    // No layout manages these labels, so without this a longer text would be cut off at the old
    // width.
    label->adjustSize();
    label->show();
}

}  // namespace

RunOutputsView::RunOutputsView(ChartArea& chart, StrategyRunner& runner, QObject* parent)
    : QObject(parent), chart_(chart), runner_(runner) {
    main_picture_ = chart.visible_chart();
    for (int k = 0; k < 3; ++k) pane_pictures_[size_t(k)] = chart.pane_picture(k);
    for (int i = 0; i < kProgramRowLabels; ++i) {
        // Label 9, for example, goes to pane 9 / 4 - 1 = 1 and, by 9 % 4, to its row 1.
        QWidget* picture = i < 4 ? static_cast<QWidget*>(main_picture_) : pane_pictures_[size_t(i / 4 - 1)];
        QLabel* label = new QLabel(picture);
        label->setObjectName(QStringLiteral("L_hpars_%1").arg(i));
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->move(0, to_pixels(kRowTop + kRowPitch * (i % 4)));
        label->hide();
        labels_[size_t(i)] = label;
    }
    for (PictureBox* picture : {main_picture_, pane_pictures_[0], pane_pictures_[1], pane_pictures_[2]}) {
        if (!picture) continue;
        // Without tracking Qt sends move events only while a button is held down.
        picture->setMouseTracking(true);
        picture->installEventFilter(this);
    }
    // The chart's read-outs, after a paint and under the cross-hair, refresh the rows and values.
    const QPointer<RunOutputsView> self(this);
    // The chart keeps these callbacks and may call them after the view is destroyed; the guarded
    // pointer is null by then.
    chart.program_rows_at = [self](int area, int bar) {
        if (self) self->show_program_rows_at(area, bar);
    };
    chart.program_values_at = [self](int area, int bar) {
        if (self) self->show_values_at(area, bar);
    };
    chart.main_chart_has_program_values = [self] {
        if (!self) return false;
        const ShownValueTable& shown = self->runner_.runtime.shown_values;
        return shown.count(0) > 0 || shown.count(1) > 0 || shown.count(2) > 0;
    };
}

void RunOutputsView::hide_program_rows() {
    for (QLabel* label : labels_) label->hide();
}

void RunOutputsView::show_program_rows(int area) {
    const ProgramRowTable& rows = runner_.runtime.program_rows;
    // Area -1 covers labels 0 to 3 and area 2 covers 12 to 15; an area outside that range would
    // index past the array.
    for (int s = 4 * area + 4; s <= 4 * area + 7; ++s) {
        const ProgramRowEntry* last = rows.last_entry(s);
        if (!last) {
            labels_[size_t(s)]->hide();
            continue;
        }
        show_entry(labels_[size_t(s)], rows.slot(s).label, last);
    }
}

void RunOutputsView::show_program_rows_at(int area, int bar) {
    const ProgramRowTable& rows = runner_.runtime.program_rows;
    const int last_bar = runner_.runtime.view_last_bar;
    for (int s = 4 * area + 4; s <= 4 * area + 7; ++s) {
        const int n = rows.slot(s).count();
        // The entries are lined up so that the last one belongs to last_bar. With n = 5 and
        // last_bar = 100, bar 96 gives r = 1, the first entry, bar 95 gives 0, the label alone,
        // and bars 94 and 101 hide the row.
        const long long r = (long long)n + bar - last_bar;
        if (n < 1 || r < 0 || r > n) {
            labels_[size_t(s)]->hide();
            continue;
        }
        show_entry(labels_[size_t(s)], rows.slot(s).label, r == 0 ? nullptr : rows.entry_at(s, bar, last_bar));
    }
}

void RunOutputsView::crosshair_readout(int bar, QPoint global) {
    DebugPanel* panel = hooks.debug_panel ? hooks.debug_panel() : nullptr;
    if (!panel || !(hooks.debug_panel_on && hooks.debug_panel_on()) || !runner_.strategy_running) return;
    // The range is tested first because the lookups after it take the bar as given. An empty first
    // row counts as no output, even if later rows hold text.
    if (!DebugRows::bar_in_range(bar) || runner_.runtime.debug_rows.count(bar) == 0 ||
        runner_.runtime.debug_rows.rows(bar).front().isEmpty()) {
        panel->hide();
        return;
    }
    panel->show_lines(runner_.runtime.debug_rows.rows(bar));
    place_on_screen(*panel, global + QPoint(16, 16));
    panel->show();
}

void RunOutputsView::show_values_at(int area, int bar) {
    // The main chart's area -1 must skip the second test, since it is no index into
    // pane_indicator.
    if (area >= 0 && chart_.pane_indicator[size_t(area)] != kProgramIndicator) return;
    chart_.show_value_readout(area, shown_value_readout(runner_.runtime.shown_values, area, bar, chart_.bars().view.view_last_bar));
}

int RunOutputsView::bar_under(double x_twips) const {
    const ChartView& v = chart_.view();
    const double width = main_picture_ ? main_picture_->width() * kTwipsPerPixel : 0;
    // Slots count leftwards from 80 twips inside the right edge. For a width of 8080, x = 7700 and
    // a pitch of 120, 300 / 120 rounds up to slot 3; with last bar 500 and margin 5 the result is
    // 500 + 5 + 1 - 3 = 503, so a place in the margin yields a bar beyond the last.
    const int slot = int(std::ceil((width - 80 - x_twips) / double(v.pitch())));
    return chart_.bars().view.view_last_bar + v.view_right_margin + 1 - slot;
}

bool RunOutputsView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseMove || !chart_.crosshair_on) return QObject::eventFilter(watched, event);
    // The rows and values follow through the chart's own read-outs of the move.
    const auto* move = static_cast<QMouseEvent*>(event);
    // The event is passed on afterwards, not consumed, so the picture still handles its own move.
    if (watched == main_picture_) crosshair_readout(bar_under(move->position().x() * kTwipsPerPixel), move->globalPosition().toPoint());
    return QObject::eventFilter(watched, event);
}

// ---- StrategyPanel: RemoteOutputs ----

RunOutputsView& StrategyPanel::outputs_view() {
    // The panel is the view's parent and so deletes it. Building it also hooks it to the chart,
    // whichever method asks first.
    if (!outputs_view_) outputs_view_ = new RunOutputsView(parts_.chart, runner_, this);
    return *outputs_view_;
}

void StrategyPanel::hide_program_rows() { outputs_view().hide_program_rows(); }

bool StrategyPanel::online() {
    const auto& online = outputs_view().hooks.online;
    return online && online();
}

QString StrategyPanel::program_caption() { return program_label_->text(); }

Status StrategyPanel::send_sms(const QString& mobile, const QString& message) {
    const auto& inputs = outputs_view().hooks.sms_inputs;
    if (!inputs) return fail(QStringLiteral("發送簡訊未送出：沒有設定簡訊閘道"));
    // The inputs are fetched anew for each message, so a changed gateway setting counts from the
    // next one.
    return outputs_view().sms.send(inputs(), mobile, message);
}

Status StrategyPanel::store_shared_value(const QString& key, const QString& value) {
    const auto& database = outputs_view().hooks.settings_database;
    if (!database) return fail(QStringLiteral("no settings data base"));
    // The data base is asked for at each store and held only until this method returns; a failure
    // to get it goes back to the caller unchanged.
    Result<db::Database> db = database();
    if (!db) return db.failure();
    return SharedValues(*db).store(key, value);
}

void StrategyPanel::show_program_rows() {
    for (int area = -1; area <= 2; ++area) outputs_view().show_program_rows(area);
}

}  // namespace kavo
