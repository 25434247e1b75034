/*
 * Builds the Max and Min window from a model that is loaded from the block first and supplies the
 * window's width, its heading and the state of the check boxes. A tick goes straight into the
 * model. OK hands the model the block and the notifier, and the window closes only if the model
 * agrees.
 */
#include "dialogs/ui/max_min_dialog.h"

#include "dialogs/ui/input_look.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace kavo {

MaxMinDialog::MaxMinDialog(DialogExchange& block, Notifier& notifier, QWidget* parent)
    : DialogFrame(parent, "F_input5", QString::fromUtf16(kDialogCaption), FormBorder::borderless, Opens::on_screen,
                  OtherKeys::nothing),
      block_(block), notifier_(notifier) {
    model_.load(block_);
    constexpr int kHeight = 4965;
    constexpr int kButtonsTop = 4560;
    constexpr int kColumnLeft[] = {240, 1020, 1860, 3840, 5760, 7680, 9600};
    const int width = model_.width();
    input_window(*this, width, kHeight);
    QLabel* title = input_label(model_.heading(), LabelColour::white, this, twips(0, kHeadingTopTwips, width, kHeadingHeightTwips),
                                 Qt::AlignCenter);
    title->setObjectName(QStringLiteral("L_title"));
    for (int k = 0; k < MaxMinModel::kBoxes; ++k) {
        const MaxMinModel::Box& state = model_.boxes()[size_t(k)];
        // Boxes run down a column before moving right: with thirteen rows, k = 14 gives column 1,
        // row 1, so left 1020 and top 840.
        const int column = k / MaxMinModel::kRows;
        const int row = k % MaxMinModel::kRows;
        auto* box = new QCheckBox(state.caption, this);
        box->setObjectName(QStringLiteral("Chk_var(%1)").arg(k));
        box->setGeometry(twips(kColumnLeft[column], 540 + 300 * row, k < MaxMinModel::kFixedBoxes ? 625 : 1875, 255));
        input_toggle_look(box);
        box->setEnabled(state.enabled);
        box->setVisible(state.visible);
        // Set before toggled is connected, so showing the model's tick does not call back into the
        // model.
        box->setChecked(state.ticked);
        connect(box, &QCheckBox::toggled, this, [this, k](bool on) { model_.tick(k, on); });
        enter_confirms(box);
        escape_cancels(box);
        boxes_[size_t(k)] = box;
    }
    const InputButtons buttons = input_buttons(*this, width, kButtonsTop);
    set_ok(buttons.ok, [this] {
        if (model_.ok(block_, notifier_)) accept();
    });
    set_cancel(buttons.cancel);
}

void MaxMinDialog::showEvent(QShowEvent* event) {
    DialogFrame::showEvent(event);
    boxes_.front()->setFocus();
}

}  // namespace kavo
