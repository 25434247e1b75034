/*
 * Shows the parameter panel of a pane and keeps its three boxes in step with the ParamPanel model.
 * A pane's button toggles the panel, OK stores the texts and repaints the pane, and cancel closes
 * without storing. The view decides nothing about opening itself: texts go into the model with
 * take_boxes before it acts, and the frame's visibility is then set from model_.open.
 */
#include "settings/ui/param_panel_view.h"

#include "chart/ui/chart_area.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kavo {

namespace {

constexpr int kWidth = 150;
constexpr int kParamRow = 24;

}  // namespace

ParamPanelView::ParamPanelView(ChartArea& chart, ParamPanel& model, Hooks hooks)
    : QFrame(&chart), chart_(chart), model_(model), hooks_(std::move(hooks)) {
    form_panel_look(this, "P_par");
    caption_ = form_title(QString::fromUtf16(kParamPanelCaption), "L_par_cap", this, QRect(3, 3, kWidth - 6, kParamRow - 4));
    // The caption and the "10" are only placeholders: show_boxes replaces them before the
    // constructor ends.
    for (int k = 0; k < 3; ++k) {
        labels_[size_t(k)] = new QLabel(QStringLiteral("參數"), this);
        labels_[size_t(k)]->setObjectName(QStringLiteral("L_par_%1").arg(k));
        labels_[size_t(k)]->setGeometry(6, kParamRow + 2 + k * kParamRow, 70, kParamRow - 4);
        boxes_[size_t(k)] = new QLineEdit(QStringLiteral("10"), this);
        boxes_[size_t(k)]->setObjectName(QStringLiteral("T_par_%1").arg(k));
        boxes_[size_t(k)]->setGeometry(80, kParamRow + 2 + k * kParamRow, kWidth - 86, kParamRow - 4);
    }
    ok_ = new QPushButton(QStringLiteral("確定"), this);
    ok_->setObjectName(QStringLiteral("C_par_ok"));
    // Below the three rows, which start at 26, 50 and 74; the buttons start at 4 * 24 + 4 = 100.
    ok_->setGeometry(6, 4 * kParamRow + 4, kWidth / 2 - 9, kParamRow);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("C_par_cancle"));
    cancel_->setGeometry(kWidth / 2 + 3, 4 * kParamRow + 4, kWidth / 2 - 9, kParamRow);
    connect(ok_, &QPushButton::clicked, this, &ParamPanelView::ok_click);
    connect(cancel_, &QPushButton::clicked, this, &ParamPanelView::cancel_click);
    resize(kWidth, 5 * kParamRow + 10);
    for (int p = 0; p < 3; ++p) {
        auto* scale = chart_.pane_value_box(p);
        // A child of the pane's value box, so it can be clicked while the panel is hidden.
        auto* button = new QPushButton(QStringLiteral("參"), scale);
        button->setObjectName(QStringLiteral("C_d1_%1").arg(p));
        button->setToolTip(QStringLiteral("參數設定"));
        // The top right corner of the fixed-width box, clear of the read-out's names.
        button->setGeometry(to_pixels(1995 - 330), 2, 20, 18);
        connect(button, &QPushButton::clicked, this, [this, p] { c_d1_click(p); });
        pane_buttons_[size_t(p)] = button;
    }
    show_boxes();
    hide();
}

void ParamPanelView::show_boxes() {
    caption_->setText(model_.boxes.title);
    for (int k = 0; k < 3; ++k) {
        labels_[size_t(k)]->setText(model_.boxes.captions[size_t(k)]);
        boxes_[size_t(k)]->setText(model_.boxes.texts[size_t(k)]);
        // An unused row is hidden but still gets its text, so that take_boxes reads back the
        // model's own value for it.
        labels_[size_t(k)]->setVisible(model_.boxes.shown[size_t(k)]);
        boxes_[size_t(k)]->setVisible(model_.boxes.shown[size_t(k)]);
    }
}

void ParamPanelView::take_boxes() {
    for (int k = 0; k < 3; ++k) model_.boxes.texts[size_t(k)] = boxes_[size_t(k)]->text();
}

void ParamPanelView::c_d1_click(int pane) {
    // The place is worked out only when the click may open the panel; an open one stays where it
    // is.
    if (!model_.open) {
        const std::optional<int> top = param_panel_top(pane, chart_.pane_count(), chart_.chart_height(), chart_.pane_height());
        if (top) {
            // Beside the pane's right scale box, over the right edge of the chart.
            auto* scale = chart_.pane_value_box(pane);
            // Moved left by its own width, so that its right edge meets the scale box: with the
            // box at x 600 the panel starts at 450.
            move(scale->x() - width(), to_pixels(*top));
        }
    }
    // The order matters: toggle must see what was typed, and show_boxes then overwrites the boxes
    // with what the model holds afterwards.
    take_boxes();
    // An unset hook is turned into a failure, since calling an empty std::function would throw.
    // Either way the model gets a null table and answers with a status of its own.
    Result<SettingsTable> table = hooks_.settings_table ? hooks_.settings_table() : Result<SettingsTable>(fail(QStringLiteral("no settings table")));
    const Status done = model_.toggle(pane, table ? &*table : nullptr);
    show_boxes();
    setVisible(model_.open);
    if (model_.open) raise();
    if (!done && hooks_.report) hooks_.report(done);
}

void ParamPanelView::ok_click() {
    // Kept from before store, which can close the panel, so that the repaint goes to the pane that
    // was edited.
    const int pane = model_.pane;
    take_boxes();
    Result<SettingsTable> table = hooks_.settings_table ? hooks_.settings_table() : Result<SettingsTable>(fail(QStringLiteral("no settings table")));
    const Status done = model_.store(table ? &*table : nullptr);
    // Repaints only once the model has closed; a negative pane stands for none.
    if (!model_.open && pane >= 0) chart_.repaint_pane(pane);
    setVisible(model_.open);
    if (!done && hooks_.report) hooks_.report(done);
}

// The texts are neither stored nor taken into the model here; they stay in the boxes until the
// next c_d1_click reads them.
void ParamPanelView::cancel_click() {
    model_.close();
    hide();
}

}  // namespace kavo
