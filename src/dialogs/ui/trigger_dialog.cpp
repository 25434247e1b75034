/*
 * Builds the trigger window from a table of sentence pieces and keeps it in step with its model.
 * The constructor loads the model from the exchange block, lays out each row from left to right,
 * and connects every option and box so that a change goes straight into the model. Choosing a row
 * updates the model first and then the enabled state of all boxes. OK hands the block back to the
 * model, and the window closes only if the model agrees.
 */
#include "dialogs/ui/trigger_dialog.h"

#include "dialogs/ui/input_look.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace kavo {

namespace {

constexpr int kWordGapTwips = 60;

// A piece of a row's sentence: a caption, or a box by index.
struct Piece {
    const char16_t* text;
    int box;
    int width;  // twips, for a box
};

// Each box index below TriggerModel::kBoxes has to occur in one of the rows. An index left out
// would keep a null slot in boxes_, which refresh_enabled dereferences.
std::vector<Piece> sentence(int row) {
    switch (row) {
    case 0: return {{nullptr, 0, 1200}, {nullptr, 1, 900}, {nullptr, 2, 1200}, {u"點", -1, 0}};
    case 1: return {{u"成交價位一度", -1, 0}, {nullptr, 3, 900}, {nullptr, 4, 1200}, {u"點", -1, 0}};
    case 2: return {{u"自", -1, 0}, {nullptr, 5, 900}, {u"根K線", -1, 0}, {nullptr, 6, 1200}, {nullptr, 7, 1200}, {u"點", -1, 0}};
    case 3: return {{u"成交價位一度", -1, 0}, {nullptr, 8, 900}, {nullptr, 9, 1200}, {u"均線", -1, 0}};
    }
    return {};
}

}  // namespace

TriggerDialog::TriggerDialog(DialogExchange& block, Notifier& notifier, QWidget* parent)
    : DialogFrame(parent, "F_input64", QString::fromUtf16(kDialogCaption), FormBorder::borderless, Opens::on_screen,
                  OtherKeys::nothing),
      block_(block), notifier_(notifier) {
    model_.load(block_);
    const DialogForm& form = dialog_form(DialogId::Input64);
    input_window(*this, form.width, form.height);
    input_heading(form.heading, QString::fromUtf16(form.fixed_heading), this, form.width);
    const QFontMetrics metrics(ming_font(9, true));
    for (int row = 0; row < TriggerModel::kRows; ++row) {
        const int top = first_row_twips(true) + row * kRowPitchTwips;
        auto* option = new QRadioButton(this);
        option->setObjectName(QStringLiteral("Opt1(%1)").arg(row));
        option->setGeometry(twips(kMarginTwips, top, 300, kControlHeightTwips));
        input_toggle_look(option);
        // Set before the connection is made, so showing the loaded row does not call choose_row or
        // touch boxes that are not built yet.
        option->setChecked(row == model_.row());
        connect(option, &QRadioButton::toggled, this, [this, row](bool on) {
            // Options under one parent exclude each other, so a choice also signals the option
            // that goes off; that signal is ignored.
            if (!on) return;
            model_.choose_row(row);
            refresh_enabled();
        });
        rows_[size_t(row)] = option;
        int x = kMarginTwips + 360;
        for (const Piece& piece : sentence(row)) {
            if (piece.text) {
                const QString text = QString::fromUtf16(piece.text);
                // The width already holds one gap and x then adds another, so what follows a
                // caption starts 120 twips after its text, against 60 after a box.
                const int width = int(metrics.horizontalAdvance(text) * kTwipsPerPixel) + kWordGapTwips;
                input_label(text, LabelColour::white, this, twips(x, top, width, kControlHeightTwips));
                x += width + kWordGapTwips;
                continue;
            }
            const int b = piece.box;
            auto* box = new QComboBox(this);
            box->setObjectName(QStringLiteral("Cb%1").arg(b + 1));
            box->setGeometry(twips(x, top, piece.width, kControlHeightTwips));
            box->setMaxVisibleItems(12);
            x += piece.width + kWordGapTwips;
            const QStringList items = TriggerModel::box_items(b);
            // An empty list marks a box for free typing, which offers the model's names instead.
            if (items.isEmpty()) {
                editable_as_typed(box);
                box->setInsertPolicy(QComboBox::NoInsert);
                box->addItems(model_.names());
                // Filling a combo box selects its first entry; clearing the selection keeps that
                // name from standing in for the loaded text.
                box->setCurrentIndex(-1);
                box->setEditText(model_.box_text(b));
                connect(box, &QComboBox::editTextChanged, this, [this, b](const QString& text) { model_.set_box(b, text); });
            } else {
                box->addItems(items);
                box->setCurrentText(model_.box_text(b));
                connect(box, &QComboBox::currentTextChanged, this, [this, b](const QString& text) { model_.set_box(b, text); });
            }
            boxes_[size_t(b)] = box;
        }
    }
    const InputButtons buttons = input_buttons(*this, form.width, form.height - kButtonHeightTwips - 165);
    set_ok(buttons.ok, [this] {
        if (model_.ok(block_, notifier_)) accept();
    });
    set_cancel(buttons.cancel);
    enter_confirms(boxes_[0]);
    escape_cancels(boxes_[0]);
    // The tab chain runs through each row's option and then its boxes, and `previous` carries it
    // from one row to the next and on to OK.
    QWidget* previous = nullptr;
    for (int row = 0; row < TriggerModel::kRows; ++row) {
        std::vector<QWidget*> order{rows_[size_t(row)]};
        for (int b : TriggerModel::row_boxes(row)) order.push_back(boxes_[size_t(b)]);
        for (QWidget* next : order) {
            if (previous) setTabOrder(previous, next);
            previous = next;
        }
    }
    setTabOrder(previous, buttons.ok);
    setTabOrder(buttons.ok, buttons.cancel);
    refresh_enabled();
    boxes_[0]->setFocus();
}

void TriggerDialog::refresh_enabled() {
    for (int b = 0; b < TriggerModel::kBoxes; ++b) boxes_[size_t(b)]->setEnabled(model_.box_enabled(b));
}

void TriggerDialog::showEvent(QShowEvent* event) {
    DialogFrame::showEvent(event);
    boxes_[0]->setFocus();
}

}  // namespace kavo
