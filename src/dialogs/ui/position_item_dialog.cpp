/*
 * Builds a window of option buttons, some with an editable combo box laid over a blank in their
 * caption. Rows follow kWindowOrder, while object names, options_ and the model use the item
 * number, so moving a row leaves the meaning of a choice unchanged. Choices and typed texts go
 * into the model as they happen, and OK closes the window only if the model accepts them.
 */
#include "dialogs/ui/position_item_dialog.h"

#include "dialogs/ui/input_look.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace kavo {

namespace {

// The window lists 總暫結績效 right under 平均成本價位; the rest follow their marks.
constexpr int kWindowOrder[PositionItemModel::kItems] = {0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11};
constexpr int kItemPitchTwips = 360;
constexpr int kOccurrenceHeightTwips = 285;

}  // namespace

PositionItemDialog::PositionItemDialog(DialogExchange& block, Notifier& notifier, QWidget* parent)
    : DialogFrame(parent, "F_input54", QString::fromUtf16(kDialogCaption), FormBorder::borderless, Opens::on_screen,
                  OtherKeys::nothing),
      block_(block), notifier_(notifier) {
    model_.load(block_);
    const DialogForm& form = dialog_form(DialogId::Input54);
    input_window(*this, form.width, form.height);
    input_heading(form.heading, QString::fromUtf16(form.fixed_heading), this, form.width);
    const int top = first_row_twips(true);
    const int option_width = form.width - 2 * kMarginTwips;
    for (int row = 0; row < PositionItemModel::kItems; ++row) {
        // Row 1 shows item 10, and item 1 moves down to row 2.
        const int item = kWindowOrder[row];
        auto* option = new QRadioButton(PositionItemModel::caption(item), this);
        option->setObjectName(QStringLiteral("Opt1(%1)").arg(item));
        const QRect place = twips(kMarginTwips, top + row * kItemPitchTwips, option_width, kControlHeightTwips);
        option->setGeometry(place);
        input_toggle_look(option);
        option->setChecked(item == model_.chosen());
        connect(option, &QRadioButton::toggled, this, [this, item](bool on) {
            // The buttons share a parent and so exclude each other; the one being cleared also
            // signals and is ignored.
            if (on) model_.choose(item);
        });
        enter_confirms(option);
        escape_cancels(option);
        options_[size_t(item)] = option;

        const int b = PositionItemModel::box_of(item);
        // A negative box number means the caption has no blank to fill.
        if (b < 0) continue;
        // Over the caption's blank run: after the mark, its spacing and "第".
        const QFontMetrics metrics(option->font());
        const int mark = option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option) +
                         option->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, option);
        // Worked out in pixels from the real font and style, since the blank's place depends on
        // both. The 2 here and the 4 below leave two pixels free on either side: a blank of 40
        // gets a box of 36.
        const int left = place.x() + mark + metrics.horizontalAdvance(QStringLiteral("第")) + 2;
        const int width = metrics.horizontalAdvance(QString(PositionItemModel::kBlankRun, u' ')) - 4;
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("Cb(%1)").arg(b));
        editable_as_typed(box);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMaxVisibleItems(12);
        box->addItems(model_.names());
        // No item is selected, so the edit line can show the model's text even when it is not
        // among the names.
        box->setCurrentIndex(-1);
        box->setEditText(model_.box_text(b));
        const int height = to_pixels(kOccurrenceHeightTwips);
        // Centred on the option's height, as the box has a height of its own.
        box->setGeometry(left, place.y() + (place.height() - height) / 2, width, height);
        connect(box, &QComboBox::editTextChanged, this, [this, b](const QString& text) { model_.type(b, text); });
        boxes_[size_t(b)] = box;
    }
    const InputButtons buttons = input_buttons(*this, form.width, form.height - kButtonHeightTwips - 165);
    set_ok(buttons.ok, [this] {
        if (model_.ok(block_, notifier_)) accept();
    });
    set_cancel(buttons.cancel);
    // The options in the order they are drawn, each followed by its box, then the buttons.
    QWidget* previous = nullptr;
    // Options without a box yield a null entry, which is skipped, so the chain runs from one
    // option straight to the next.
    for (int item : kWindowOrder) {
        for (QWidget* next : {static_cast<QWidget*>(options_[size_t(item)]),
                              PositionItemModel::box_of(item) >= 0
                                  ? static_cast<QWidget*>(boxes_[size_t(PositionItemModel::box_of(item))])
                                  : nullptr}) {
            if (!next) continue;
            if (previous) setTabOrder(previous, next);
            previous = next;
        }
    }
    setTabOrder(previous, buttons.ok);
    setTabOrder(buttons.ok, buttons.cancel);
    options_[size_t(model_.chosen())]->setFocus();
}

void PositionItemDialog::showEvent(QShowEvent* event) {
    DialogFrame::showEvent(event);
    // Focus is set again after the base class has handled the show, so that the chosen option has
    // it when the window opens.
    options_[size_t(model_.chosen())]->setFocus();
}

}  // namespace kavo
