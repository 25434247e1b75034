/*
 * Builds the pane indicator chooser and the moving-average panel and joins their buttons to the
 * models. The models decide whether a panel is open; the handlers call the model first and then
 * show or hide the frame to match. In the chooser, a pane's button opens the panel and an
 * indicator button passes pane and code to choose_. In the average panel, the boxes are filled
 * from the model's fields on opening and read back into them on OK.
 */
#include "settings/ui/display_panels.h"

#include "chart/ui/chart_area.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kavo {

namespace {

constexpr int kChooserButtonWidth = 52;
constexpr int kRow = 22;

}  // namespace

PaneChooserPanel::PaneChooserPanel(IndicatorChooser& model, ChartArea& chart, std::function<void(int, int)> choose)
    : QFrame(&chart), model_(model), chart_(chart), choose_(std::move(choose)) {
    form_panel_look(this, "P_pt");
    // Two button columns with a gap of 4: 2 * 52 + 4 = 108 pixels, between margins of 4.
    const int inner = 2 * kChooserButtonWidth + 4;
    form_title(QString::fromUtf16(kChooserTitle), "Label_pt", this, QRect(4, 4, inner - 24, 20));
    close_ = new QPushButton(QStringLiteral("x"), this);
    close_->setObjectName(QStringLiteral("C_pt_cancle"));
    close_->setGeometry(4 + inner - 20, 4, 20, 20);
    connect(close_, &QPushButton::clicked, this, &PaneChooserPanel::cancel_click);
    for (const PaneIndicator& indicator : kPaneIndicators) {
        const int code = indicator.code;
        auto* b = new QPushButton(QString::fromUtf16(indicator.caption), this);
        b->setObjectName(QStringLiteral("C_pt_%1").arg(code));
        // Even codes go left and odd ones right, two to a row: code 5 lands in column 1, row 2, at
        // x 60 and y 72. The code is also the index into buttons_, so it must stay below
        // kPaneIndicatorCount.
        b->setGeometry(4 + (code % 2) * (kChooserButtonWidth + 4), 28 + (code / 2) * kRow, kChooserButtonWidth, kRow - 2);
        connect(b, &QPushButton::clicked, this, [this, code] { pt_click(code); });
        buttons_[size_t(code)] = b;
    }
    // Leaves room for seven rows, enough for codes 0 to 13; a higher code needs a taller panel.
    resize(inner + 8, 28 + 7 * kRow + 4);
    for (int pane = 0; pane < kPaneCount; ++pane) {
        PictureBox* scale = chart_.pane_scale_box(pane);
        // The parent is the scale box, not this panel, so the button stays visible while the panel
        // is hidden, and Qt deletes it with the scale box.
        auto* b = new QPushButton(QStringLiteral("指標"), scale);
        b->setObjectName(QStringLiteral("C_ana_%1").arg(pane));
        b->setGeometry(4, 24, 40, 18);
        connect(b, &QPushButton::clicked, this, [this, pane] { ana_click(pane); });
        ana_[size_t(pane)] = b;
    }
    // Beside the panes' scale boxes, over the left edge of the pane pictures.
    move(to_pixels(1575), 0);
    hide();
}

void PaneChooserPanel::ana_click(int index) {
    // Read before the model's ana_click, which changes the open state. While the panel is open, a
    // click on any pane's button closes it instead of moving it to that pane.
    const bool was_open = model_.open();
    const std::optional<int> top = model_.ana_click(index, chart_.pane_count(), chart_.chart_height(), chart_.pane_height());
    if (was_open) {
        hide();
        return;
    }
    // Without a top the panel opens where it last stood. Only the height changes; x was set by the
    // constructor.
    if (top) move(x(), to_pixels(*top));
    show();
    raise();
}

void PaneChooserPanel::pt_click(int code) {
    // The model names the pane the chooser was opened for. finish comes after choose_, so the
    // model regards the choice as under way while the callback runs.
    const int pane = model_.begin_choice();
    hide();
    if (choose_) choose_(pane, code);
    model_.finish();
}

void PaneChooserPanel::cancel_click() {
    model_.close();
    hide();
}

// The settings_table hook must be set, as it is called without a test; report and saved may be
// empty.
MaPanel::MaPanel(MaPanelModel& model, Hooks hooks, QWidget* parent)
    : QFrame(parent), model_(model), hooks_(std::move(hooks)) {
    form_panel_look(this, "P_ma");
    constexpr int kWidth = 200;
    form_title(QString::fromUtf16(kMaPanelTitle), "Label_ma", this, QRect(4, 4, kWidth - 8, 20));
    for (int a = 0; a < kMaCount; ++a) {
        const int top = 28 + a * kRow;
        auto* shown = new QCheckBox(QStringLiteral("均線%1").arg(a + 1), this);
        shown->setObjectName(QStringLiteral("Chk_ma_%1").arg(a));
        shown->setGeometry(6, top, 70, kRow - 2);
        auto* period = new QLineEdit(this);
        period->setObjectName(QStringLiteral("T_ma_%1").arg(a));
        // Qt applies this limit to setText as well, so a longer period from the model is shown
        // cut, and OK reads back the cut text.
        period->setMaxLength(3);
        period->setGeometry(80, top, 48, kRow - 2);
        auto* ema = new QCheckBox(QStringLiteral("EMA"), this);
        ema->setObjectName(QStringLiteral("Chk_ema_%1").arg(a));
        ema->setGeometry(136, top, 60, kRow - 2);
        shown_[size_t(a)] = shown;
        period_[size_t(a)] = period;
        ema_[size_t(a)] = ema;
    }
    const int bottom = 28 + kMaCount * kRow + 4;
    hide_ = new QCheckBox(QStringLiteral("隱藏"), this);
    hide_->setObjectName(QStringLiteral("Chk_mah"));
    hide_->setGeometry(6, bottom, 60, kRow - 2);
    // This tick reaches the model at once, without waiting for OK. clicked fires for the user's
    // clicks but not for setChecked, so show_fields does not set it off.
    connect(hide_, &QCheckBox::clicked, this, [this](bool ticked) { model_.hide_click(ticked); });
    ok_ = new QPushButton(QStringLiteral("確定"), this);
    ok_->setObjectName(QStringLiteral("C_ma_ok"));
    ok_->setGeometry(70, bottom, 60, kRow);
    connect(ok_, &QPushButton::clicked, this, &MaPanel::ok_click);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("C_ma_cancle"));
    cancel_->setGeometry(134, bottom, 60, kRow);
    connect(cancel_, &QPushButton::clicked, this, &MaPanel::cancel_click);
    resize(kWidth + 4, bottom + kRow + 6);
    hide();
}

// Must run before the panel is shown, or the boxes would still hold what was typed last time.
void MaPanel::show_fields() {
    const MaPanelFields& f = model_.fields;
    for (int a = 0; a < kMaCount; ++a) {
        shown_[size_t(a)]->setChecked(f.shown[size_t(a)]);
        period_[size_t(a)]->setText(f.period[size_t(a)]);
        ema_[size_t(a)]->setChecked(f.ema[size_t(a)]);
    }
    hide_->setChecked(f.hide);
}

void MaPanel::take_fields() {
    MaPanelFields& f = model_.fields;
    for (int a = 0; a < kMaCount; ++a) {
        f.shown[size_t(a)] = shown_[size_t(a)]->isChecked();
        f.period[size_t(a)] = period_[size_t(a)]->text();
        f.ema[size_t(a)] = ema_[size_t(a)]->isChecked();
    }
    f.hide = hide_->isChecked();
}

void MaPanel::setup_click() {
    // Closing reads nothing, so it needs no settings data base; the boxes keep what was typed.
    if (model_.open()) {
        cancel_click();
        return;
    }
    Status done;
    if (Result<SettingsTable> table = hooks_.settings_table()) done = model_.setup_click(*table);
    else done = table.failure();
    // Asks the model rather than done, so the frame matches the model's state after a failure too.
    if (model_.open()) {
        show_fields();
        show();
        raise();
    } else {
        hide();
    }
    // Called after success as well, so the hook must look at the status; the closing click above
    // does not report.
    if (hooks_.report) hooks_.report(done);
}

void MaPanel::ok_click() {
    // The model is given only the table, so what was typed must be in its fields before ok_click.
    take_fields();
    Status done;
    if (Result<SettingsTable> table = hooks_.settings_table()) done = model_.ok_click(*table);
    else done = table.failure();
    // If the model stays open, so does the panel, with the typed texts kept for another try.
    if (!model_.open()) {
        hide();
        // Runs only when the model has closed and the store succeeded, and before the report.
        if (done && hooks_.saved) hooks_.saved();
    }
    if (hooks_.report) hooks_.report(done);
}

void MaPanel::cancel_click() {
    model_.cancel_click();
    hide();
}

}  // namespace kavo
