#include "dialogs/ui/indicator_dialog.h"

#include "dialogs/ui/input_look.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace kavo {

IndicatorDialog::IndicatorDialog(DialogExchange& block, Notifier& notifier, QWidget* parent)
    : DialogFrame(parent, "F_input7", QString::fromUtf16(kDialogCaption), FormBorder::borderless, Opens::on_screen,
                  OtherKeys::nothing),
      block_(block), notifier_(notifier) {
    model_.load(block_);
    const DialogForm& form = dialog_form(DialogId::Input7);
    input_window(*this, form.width, form.height);
    input_heading(form.heading, model_.heading(), this, form.width);
    constexpr int kLabelWidth = 1020;
    const int box_left = kMarginTwips + kLabelWidth;
    const int box_width = form.width - box_left - kMarginTwips;
    auto row_top = [](int row) { return first_row_twips(true) + row * kRowPitchTwips; };
    auto label = [&](const QString& text, int row, const char* name) {
        QLabel* l = input_label(text, LabelColour::white, this, twips(kMarginTwips, row_top(row), kLabelWidth, kControlHeightTwips));
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto list = [&](const QStringList& items, int row, const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(twips(box_left, row_top(row), box_width, kControlHeightTwips));
        box->setMaxVisibleItems(12);
        box->addItems(items);
        return box;
    };
    label(QStringLiteral("K線位置"), 0, "Label1");
    position_ = list(model_.positions(), 0, "Cb1");
    position_->setCurrentText(model_.position());
    connect(position_, &QComboBox::currentTextChanged, this, [this](const QString& t) { model_.choose_position(t); });
    label(QStringLiteral("K線"), 1, "Label2");
    kind_ = list(model_.kinds(), 1, "Cb2");
    kind_->setCurrentText(model_.kind());
    connect(kind_, &QComboBox::currentTextChanged, this, [this](const QString& t) { model_.choose_kind(t); });
    for (int i = 0; i < IndicatorModel::kRows; ++i) {
        const IndicatorModel::Row& row = model_.rows()[size_t(i)];
        QLabel* name = label(row.label, 2 + i, "L_name");
        name->setEnabled(row.enabled);
        QComboBox* box = list(model_.parameter_items(), 2 + i, "Cb_par");
        box->setProperty("index", i);
        editable_as_typed(box);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCurrentIndex(-1);
        box->setEditText(row.text);
        box->setEnabled(row.enabled);
        box->setVisible(row.visible);
        connect(box, &QComboBox::editTextChanged, this, [this, i](const QString& t) { model_.type(i, t); });
        parameters_[size_t(i)] = box;
    }
    ema_ = new QCheckBox(QStringLiteral("EMA"), this);
    ema_->setObjectName(QStringLiteral("Chk1"));
    ema_->setGeometry(twips(box_left, row_top(5), box_width, kControlHeightTwips));
    input_toggle_look(ema_);
    ema_->setVisible(model_.ema_shown());
    ema_->setChecked(model_.ema());
    connect(ema_, &QCheckBox::toggled, this, [this](bool on) { model_.tick_ema(on); });

    const InputButtons buttons = input_buttons(*this, form.width, form.height - kButtonHeightTwips - 165);
    set_ok(buttons.ok, [this] {
        if (model_.ok(block_, notifier_)) accept();
    });
    set_cancel(buttons.cancel);
    enter_confirms(kind_);
    escape_cancels(kind_);
    setTabOrder(kind_, position_);
    setTabOrder(position_, parameters_[0]);
    for (int i = 1; i < IndicatorModel::kRows; ++i) setTabOrder(parameters_[size_t(i - 1)], parameters_[size_t(i)]);
    setTabOrder(parameters_[IndicatorModel::kRows - 1], buttons.ok);
    setTabOrder(buttons.ok, buttons.cancel);
    setTabOrder(buttons.cancel, ema_);
}

void IndicatorDialog::reject() {
    model_.cancel(block_);
    DialogFrame::reject();
}

void IndicatorDialog::showEvent(QShowEvent* event) {
    DialogFrame::showEvent(event);
    kind_->setFocus();
}

}  // namespace kavo
