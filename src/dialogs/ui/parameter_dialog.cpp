#include "dialogs/ui/parameter_dialog.h"

#include "dialogs/ui/family_look.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <map>

namespace kavo {

namespace {

constexpr int kGapTwips = 60;

int text_twips(const QString& text) {
    if (text.isEmpty()) return 0;
    return int(QFontMetrics(ming_font(9, true)).horizontalAdvance(text) * kTwipsPerPixel) + kGapTwips;
}

bool list_only(const FieldSpec& f) {
    return !f.editable && f.kind != FieldKind::free_text && f.kind != FieldKind::check && !f.options;
}

}  // namespace

ParameterDialog::ParameterDialog(DialogId id, DialogExchange& block, Notifier& notifier, QWidget* parent)
    : DialogFrame(parent, qPrintable(dialog_name(id)), QString::fromUtf16(kDialogCaption), FormBorder::borderless,
                  Opens::on_screen, OtherKeys::nothing),
      model_(dialog_spec(id)), block_(block), notifier_(notifier) {
    model_.load(block_);
    build();
}

void ParameterDialog::build() {
    const DialogSpec& spec = model_.spec();
    family_window(*this, spec.width, spec.height);
    family_heading(spec.heading, model_.heading(), this, spec.width);
    const int buttons_top = spec.height - kButtonHeightTwips - 165;
    const int rows_top = first_row_twips(spec.heading != Heading::none);

    controls_.assign(spec.fields.size(), {});
    labels_.assign(spec.fields.size(), nullptr);
    std::map<int, std::vector<int>> rows;
    for (size_t i = 0; i < spec.fields.size(); ++i) rows[spec.fields[i].row].push_back(int(i));
    int last_row = 0;
    for (const auto& [row, fields] : rows) {
        const int cell = (spec.width - 2 * kMarginTwips) / int(fields.size());
        for (size_t k = 0; k < fields.size(); ++k) {
            const FieldSpec& f = spec.fields[size_t(fields[k])];
            int pitch = kRowPitchTwips;
            if (f.options) {
                const int count = int(model_.field(fields[k]).items.size());
                const int option_rows = (count + f.option_columns - 1) / f.option_columns;
                pitch = std::min(kRowPitchTwips, (buttons_top - rows_top) / std::max(1, option_rows));
                last_row = std::max(last_row, row + option_rows - 1);
            }
            add_field(fields[k], kMarginTwips + int(k) * cell, rows_top + row * kRowPitchTwips, cell, pitch);
        }
        last_row = std::max(last_row, row);
    }
    if (spec.hint) {
        family_label(QString::fromUtf16(spec.hint), LabelColour::grey, this,
                     twips(kMarginTwips, rows_top + (last_row + 1) * kRowPitchTwips - 60, spec.width - 2 * kMarginTwips, 255),
                     Qt::AlignCenter)
            ->setObjectName(QStringLiteral("Label3"));
    }
    const FamilyButtons buttons = family_buttons(*this, spec.width, buttons_top);
    ok_ = buttons.ok;
    set_ok(buttons.ok, [this] { confirm_fields(); });
    set_cancel(buttons.cancel);
    if (spec.close_box) {
        auto* x = new QPushButton(QStringLiteral("X"), this);
        x->setObjectName(QStringLiteral("C_x"));
        x->setGeometry(twips(spec.width - 195 - 45, 45, 195, 195));
        x->setAutoDefault(false);
        x->setStyleSheet(QStringLiteral("font-size: 9px; padding: 0px;"));
        connect(x, &QPushButton::clicked, this, &ParameterDialog::reject);
    }
    for (QWidget* control : controls_[size_t(spec.key_field)]) {
        enter_confirms(control);
        escape_cancels(control);
    }
    // Tab order: the first control, the rest in field order, then the buttons.
    std::vector<QWidget*> order;
    if (spec.first_focus >= 0) order = controls_[size_t(spec.first_focus)];
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (int(i) != spec.first_focus) order.insert(order.end(), controls_[i].begin(), controls_[i].end());
    }
    order.push_back(buttons.ok);
    order.push_back(buttons.cancel);
    for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    refresh_enabled();
    // Set before the window shows, so that its activation does not tab into the first box and
    // select its text.
    order.front()->setFocus();
}

void ParameterDialog::add_field(int field, int left, int top, int width, int pitch) {
    const FieldSpec& f = model_.spec().fields[size_t(field)];
    const FieldState& st = model_.field(field);
    const QString suffix = f.suffix ? QString::fromUtf16(f.suffix) : QString();
    const int label_w = text_twips(st.label);
    const int suffix_w = text_twips(suffix);
    int control_w = f.width > 0 ? f.width : width - label_w - suffix_w;
    if (!st.label.isEmpty()) {
        labels_[size_t(field)] = family_label(st.label, LabelColour::white, this, twips(left, top, label_w, kControlHeightTwips));
    }
    const int x = left + label_w;
    const QRect place = twips(x, top, control_w, kControlHeightTwips);
    std::vector<QWidget*>& controls = controls_[size_t(field)];
    const QString name = QLatin1String(f.name);

    if (f.options) {
        const int count = int(st.items.size());
        const int per_column = (count + f.option_columns - 1) / f.option_columns;
        const int column_w = width / f.option_columns;
        for (int k = 0; k < count; ++k) {
            auto* option = new QRadioButton(st.items[k], this);
            option->setObjectName(QStringLiteral("%1(%2)").arg(name).arg(k));
            option->setGeometry(twips(left + (k / per_column) * column_w + 180, top + (k % per_column) * pitch, column_w - 360,
                                      kControlHeightTwips));
            family_toggle_look(option);
            option->setChecked(k == st.index);
            connect(option, &QRadioButton::toggled, this, [this, field, k](bool on) {
                if (on) model_.choose(field, k);
            });
            controls.push_back(option);
        }
    } else if (f.kind == FieldKind::check) {
        auto* box = new QCheckBox(st.label, this);
        // The caption is the box's own.
        delete labels_[size_t(field)];
        labels_[size_t(field)] = nullptr;
        box->setObjectName(name);
        box->setGeometry(twips(left, top, width, kControlHeightTwips));
        family_toggle_look(box);
        box->setChecked(st.checked);
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            model_.tick(field, on);
            refresh_enabled();
        });
        controls.push_back(box);
    } else if (f.kind == FieldKind::free_text) {
        auto* box = new QLineEdit(st.text, this);
        box->setObjectName(name);
        box->setGeometry(place);
        if (f.max_length > 0) box->setMaxLength(f.max_length);
        if (f.name == std::string_view("T_code")) box->setAlignment(Qt::AlignCenter);
        box->setCursorPosition(int(st.text.size()));
        connect(box, &QLineEdit::textChanged, this, [this, field](const QString& text) { model_.type(field, text); });
        if (f.leave != LeaveCheck::none) box->installEventFilter(this);
        controls.push_back(box);
    } else {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        box->setGeometry(place);
        box->setMaxVisibleItems(12);
        box->addItems(st.items);
        if (list_only(f)) {
            box->setCurrentIndex(st.index);
            connect(box, &QComboBox::currentIndexChanged, this, [this, field](int i) { model_.choose(field, i); });
        } else {
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setCurrentIndex(-1);
            box->setEditText(st.text);
            connect(box, &QComboBox::editTextChanged, this, [this, field](const QString& text) { model_.type(field, text); });
        }
        controls.push_back(box);
    }
    if (!suffix.isEmpty()) family_label(suffix, LabelColour::white, this, twips(x + control_w + 45, top, suffix_w, kControlHeightTwips));
    for (QWidget* control : controls) control->setVisible(st.visible);
    if (QWidget* label = labels_[size_t(field)]) label->setVisible(st.visible);
}

void ParameterDialog::refresh_enabled() {
    for (size_t i = 0; i < controls_.size(); ++i) {
        for (QWidget* control : controls_[i]) control->setEnabled(model_.field(int(i)).enabled);
    }
}

void ParameterDialog::confirm_fields() {
    if (model_.ok(block_, notifier_)) accept();
}

void ParameterDialog::reject() {
    model_.cancel(block_);
    DialogFrame::reject();
}

bool ParameterDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !checking_ && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The window losing the focus, or a list popping up, is not the user leaving the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (size_t i = 0; i < controls_.size(); ++i) {
                if (controls_[i].empty() || controls_[i].front() != watched) continue;
                checking_ = true;
                if (!model_.leave(int(i), notifier_)) controls_[i].front()->setFocus();
                checking_ = false;
            }
        }
    }
    return DialogFrame::eventFilter(watched, event);
}

void ParameterDialog::showEvent(QShowEvent* event) {
    DialogFrame::showEvent(event);
    const int first = model_.spec().first_focus;
    QWidget* target = first >= 0 ? controls_[size_t(first)].front() : ok_;
    // Of option buttons, the chosen one.
    for (QWidget* control : first >= 0 ? controls_[size_t(first)] : std::vector<QWidget*>{}) {
        if (auto* option = qobject_cast<QRadioButton*>(control); option && option->isChecked()) target = option;
    }
    target->setFocus();
    // The box opens with its text and the caret after it; QDialog's show selects it by a tab
    // focus event after this.
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        QTimer::singleShot(0, line, [line] {
            line->deselect();
            line->end(false);
        });
    }
}

}  // namespace kavo
