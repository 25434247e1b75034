/*
 * Turns a form description into a window and keeps its widgets in step with the model. The
 * constructor loads the model, then build() lays the fields out row by row and add_field() makes
 * the widgets for each, stored in controls_ and labels_ under the field's index. Signals pass the
 * user's acts to the model, and refresh() or refresh_enabled() brings back what the model changed
 * elsewhere. OK goes through confirm_fields(), cancelling through reject(), and both hand the
 * model the block. Fields with a leave check are also watched by eventFilter().
 */
#include "dialogs/ui/parameter_dialog.h"

#include "dialogs/ui/input_look.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QListWidget>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <map>

namespace kavo {

namespace {

constexpr int kGapTwips = 60;

// Width of a text in twips with a gap after it. An empty text gives 0 without the gap, so a field
// with no label or suffix loses no room to it.
int text_twips(const QString& text) {
    if (text.isEmpty()) return 0;
    return int(QFontMetrics(ming_font(9, true)).horizontalAdvance(text) * kTwipsPerPixel) + kGapTwips;
}

QString text_of_suffix(const FieldForm& f) { return f.suffix ? QString::fromUtf16(f.suffix) : QString(); }

// True for a field that becomes a combo box whose text cannot be typed; its changes reach the
// model as an index instead of a text.
bool list_only(const FieldForm& f) {
    return !f.editable && f.kind != FieldKind::free_text && f.kind != FieldKind::check && !f.options;
}

}  // namespace

ParameterDialog::ParameterDialog(DialogId id, DialogExchange& block, Notifier& notifier, QWidget* parent,
                                 const DialogEnvironment* environment)
    : DialogFrame(parent, qPrintable(dialog_name(id)), QString::fromUtf16(kDialogCaption), FormBorder::borderless,
                  Opens::on_screen, OtherKeys::nothing),
      model_(dialog_form(id), environment), block_(block), notifier_(notifier) {
    // The model must be loaded before build(), which reads labels, items, texts and visibility
    // from it while making the widgets.
    model_.load(block_);
    build();
}

void ParameterDialog::build() {
    const DialogForm& form = model_.form();
    input_window(*this, form.width, form.height);
    input_heading(form.heading, model_.heading(), this, form.width);
    const int buttons_top = form.height - kButtonHeightTwips - 165;
    const int rows_top = first_row_twips(form.heading != Heading::none);

    // Sized up front because add_field() writes by field index, and the map below visits fields by
    // row, which need not be index order.
    controls_.assign(form.fields.size(), {});
    labels_.assign(form.fields.size(), nullptr);
    std::map<int, std::vector<int>> rows;
    for (size_t i = 0; i < form.fields.size(); ++i) rows[form.fields[i].row].push_back(int(i));
    int last_row = 0;
    for (const auto& [row, fields] : rows) {
        // The controls of a row share what its labels leave of it.
        const int inner = form.width - 2 * kMarginTwips;
        int words = 0;
        for (int i : fields) words += text_twips(model_.field(i).label) + text_twips(text_of_suffix(form.fields[size_t(i)]));
        int left = kMarginTwips;
        for (size_t k = 0; k < fields.size(); ++k) {
            const FieldForm& f = form.fields[size_t(fields[k])];
            const int own = text_twips(model_.field(fields[k]).label) + text_twips(text_of_suffix(f));
            // Each field gets its own words plus an equal share of what the row's words leave.
            // With inner 6000, words 1200 and two fields whose words take 800 and 400, the share
            // is 2400 and the widths are 3200 and 2800, together 6000 again.
            int width = (inner - words) / int(fields.size()) + own;
            int x = left;
            // A field may take its cell of an even split that the rows above and below share.
            if (f.columns > 0) {
                // Here the cell ignores what stands to its left: with inner 6000, column 1 of 3
                // starts 2000 after the margin and is 2000 wide.
                width = inner / f.columns;
                x = kMarginTwips + f.column * width;
            }
            left = x + width;
            int pitch = kRowPitchTwips;
            if (f.options) {
                const int count = int(model_.field(fields[k]).items.size());
                // Rounded up, so 7 options in 2 columns need 4 rows. The pitch shrinks below the
                // normal one when that many rows would not fit between the first row and the
                // buttons; max(1, ...) keeps an empty list from dividing by zero. last_row counts
                // the extra rows so that the hint lands below them.
                const int option_rows = (count + f.option_columns - 1) / f.option_columns;
                pitch = std::min(kRowPitchTwips, (buttons_top - rows_top) / std::max(1, option_rows));
                last_row = std::max(last_row, row + option_rows - 1);
            }
            add_field(fields[k], x, rows_top + row * kRowPitchTwips, width, pitch);
        }
        last_row = std::max(last_row, row);
    }
    if (form.hint) {
        input_label(QString::fromUtf16(form.hint), LabelColour::grey, this,
                     twips(kMarginTwips, rows_top + (last_row + 1) * kRowPitchTwips - 60, form.width - 2 * kMarginTwips, 255),
                     Qt::AlignCenter)
            ->setObjectName(QStringLiteral("Label3"));
    }
    const InputButtons buttons = input_buttons(*this, form.width, buttons_top);
    ok_ = buttons.ok;
    set_ok(buttons.ok, [this] { confirm_fields(); });
    set_cancel(buttons.cancel);
    if (form.close_box) {
        auto* x = new QPushButton(QStringLiteral("X"), this);
        x->setObjectName(QStringLiteral("C_x"));
        x->setGeometry(twips(form.width - 195 - 45, 45, 195, 195));
        // A push button in a QDialog is auto-default and could be pressed by Enter; this one must
        // answer to a click only.
        x->setAutoDefault(false);
        x->setStyleSheet(QStringLiteral("font-size: 9px; padding: 0px;"));
        // Goes to the override below, so the model hears of the cancel before the window closes.
        connect(x, &QPushButton::clicked, this, &ParameterDialog::reject);
    }
    std::vector<int> key_fields = form.more_key_fields;
    if (form.key_field >= 0) key_fields.push_back(form.key_field);
    for (int key : key_fields) {
        const std::vector<QWidget*>& keys = controls_[size_t(key)];
        for (size_t k = 0; k < keys.size(); ++k) {
            // key_control narrows key_field to one of its controls, for example a single option
            // button. Fields from more_key_fields are not narrowed; their controls all take Enter
            // and Esc.
            if (key == form.key_field && form.key_control >= 0 && int(k) != form.key_control) continue;
            enter_confirms(keys[k]);
            escape_cancels(keys[k]);
        }
    }
    // These controls get Enter alone; Esc is not given to them here.
    if (form.enter_field >= 0) {
        for (QWidget* control : controls_[size_t(form.enter_field)]) enter_confirms(control);
    }
    // Tab order: the first control, the rest in field order (or by rows), then the buttons.
    std::vector<int> fields_in_order;
    for (size_t i = 0; i < controls_.size(); ++i) fields_in_order.push_back(int(i));
    if (form.tab_by_row) {
        // The sort is stable, so fields sharing a row keep their field order.
        std::stable_sort(fields_in_order.begin(), fields_in_order.end(),
                         [&](int a, int b) { return form.fields[size_t(a)].row < form.fields[size_t(b)].row; });
    }
    std::vector<QWidget*> order;
    if (form.first_focus >= 0) order = controls_[size_t(form.first_focus)];
    for (int i : fields_in_order) {
        // The field with the first focus already heads the list; adding it again would break the
        // chain that setTabOrder builds pair by pair.
        if (i != form.first_focus) order.insert(order.end(), controls_[size_t(i)].begin(), controls_[size_t(i)].end());
    }
    order.push_back(buttons.ok);
    order.push_back(buttons.cancel);
    for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    // Runs once all fields exist, because it also paints the colour fields, and these may tint the
    // sample of a font field that was added after them.
    refresh_enabled();
    // Set before the window shows, so that its activation does not tab into the first box and
    // select its text.
    order.front()->setFocus();
}

// Makes the label, the widgets and the suffix of one field inside the cell that build() worked
// out. The initial state is set before the signals are connected, so filling a widget does not
// report back as an act of the user. The branches are tried in order: the special kinds come
// before option groups, and what is left at the end becomes a combo box.
void ParameterDialog::add_field(int field, int left, int top, int width, int pitch) {
    const FieldForm& f = model_.form().fields[size_t(field)];
    const FieldState& st = model_.field(field);
    const QString suffix = f.suffix ? QString::fromUtf16(f.suffix) : QString();
    const int label_w = text_twips(st.label);
    const int suffix_w = text_twips(suffix);
    // A width given by the form wins; otherwise the control takes what label and suffix leave of
    // the cell.
    int control_w = f.width > 0 ? f.width : width - label_w - suffix_w;
    if (!st.label.isEmpty()) {
        labels_[size_t(field)] = input_label(st.label, LabelColour::white, this, twips(left, top, label_w, kControlHeightTwips));
    }
    const int x = left + label_w;
    const QRect place = twips(x, top, control_w, kControlHeightTwips);
    std::vector<QWidget*>& controls = controls_[size_t(field)];
    const QString name = QLatin1String(f.name);

    // Height of a control spanning several rows, without the gap under its last row; with
    // rows_tall 1 this is exactly kControlHeightTwips.
    const int tall = f.rows_tall * kRowPitchTwips - (kRowPitchTwips - kControlHeightTwips);
    if (f.kind == FieldKind::colour) {
        auto* button = new QPushButton(this);
        button->setObjectName(name);
        // No colour is set yet: paint_colour() does that from refresh_enabled() at the end of
        // build().
        button->setGeometry(twips(x, top, f.width > 0 ? f.width : std::min(control_w, 900), kControlHeightTwips));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, field] { choose_colour(field); });
        controls.push_back(button);
    } else if (f.kind == FieldKind::font) {
        auto* button = new QPushButton(st.label, this);
        // The button carries the caption itself, so the label made above goes. The slot must be
        // cleared too, since the visibility and refresh code would otherwise use a deleted widget.
        delete labels_[size_t(field)];
        labels_[size_t(field)] = nullptr;
        button->setObjectName(name);
        button->setGeometry(twips(left, top, 1020, kControlHeightTwips));
        button->setAutoDefault(false);
        sample_ = new QLabel(QStringLiteral("中文字型 ABC 123"), this);
        sample_->setObjectName(QStringLiteral("L_sample"));
        sample_->setAlignment(Qt::AlignCenter);
        sample_->setAutoFillBackground(true);
        sample_->setGeometry(twips(left + 1080, top, width - 1080, tall));
        sample_->setFont(font());
        // A reopened dialog shows the font held by the model. Otherwise the sample starts with the
        // dialog's own font, and that font is stored in the model below, so the model has one even
        // if the user never opens the chooser.
        if (model_.reopened()) {
            QFont kept(st.font.family);
            kept.setPointSizeF(st.font.points);
            kept.setBold(st.font.bold);
            kept.setItalic(st.font.italic);
            sample_->setFont(kept);
        }
        // A light-grey band unless a back colour of its own is chosen.
        QPalette band = sample_->palette();
        band.setColor(QPalette::Window, QColor(192, 192, 192));
        band.setColor(QPalette::WindowText, Qt::white);
        sample_->setPalette(band);
        const QFont initial = sample_->font();
        if (!model_.reopened()) model_.set_font(field, {initial.family(), initial.pointSizeF(), initial.bold(), initial.italic()});
        connect(button, &QPushButton::clicked, this, [this, field] { choose_font(field); });
        controls.push_back(button);
    } else if (f.kind == FieldKind::file_list) {
        auto* list = new QListWidget(this);
        list->setObjectName(name);
        list->setGeometry(twips(left, top, f.width > 0 ? f.width : width, tall));
        list->addItems(st.items);
        if (st.index >= 0) list->setCurrentRow(st.index);
        // Picking a file may change other fields, so the whole window is refreshed and not just
        // this list.
        connect(list, &QListWidget::currentRowChanged, this, [this, field](int row) {
            model_.pick_file(field, row);
            refresh();
        });
        controls.push_back(list);
    } else if (f.kind == FieldKind::play_button) {
        auto* button = new QPushButton(st.label, this);
        delete labels_[size_t(field)];
        labels_[size_t(field)] = nullptr;
        button->setObjectName(name);
        // Placed against the right edge of the cell, 735 wide unless the form gives a width.
        button->setGeometry(twips(left + width - (f.width > 0 ? f.width : 735), top, f.width > 0 ? f.width : 735,
                                  kControlHeightTwips));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, field] { model_.play(field); });
        controls.push_back(button);
    } else if (f.options) {
        const int count = int(st.items.size());
        const int columns = f.option_columns;
        // Options fill a column downwards before the next begins: with 7 in 2 columns per_column
        // is 4, so option 5 stands in column 1, row 1. An empty list gives 0, but then the loops
        // that divide by it do not run.
        const int per_column = (count + columns - 1) / columns;
        // Beside the group's caption, where it has one.
        const int available = width - label_w;
        const int column_w = available / columns;
        // Even columns, unless a caption would not fit in one: then each column as wide as its
        // longest caption, the rest shared out.
        const int mark = int((style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                              style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing)) * kTwipsPerPixel);
        std::vector<int> needed(static_cast<size_t>(columns), 0);
        for (int k = 0; k < count; ++k) {
            int& n = needed[size_t(k / per_column)];
            n = std::max(n, mark + text_twips(st.items[k]) + 45);
        }
        std::vector<int> lefts(static_cast<size_t>(columns), 0);
        std::vector<int> widths(static_cast<size_t>(columns), column_w - 360);
        for (int c = 0; c < columns; ++c) lefts[size_t(c)] = c * column_w + 180;
        const int total = std::accumulate(needed.begin(), needed.end(), 0);
        // Take available 6000 and needs of 3300 and 1500. Even columns offer 3000 - 360 = 2640,
        // too little, while the total of 4800 fits. The share is 600, so the columns start at 300
        // and 4200 with widths 3300 and 1500, leaving 300 at each end. If even the total does not
        // fit, the even columns stay.
        if (*std::max_element(needed.begin(), needed.end()) > column_w - 360 && total <= available) {
            const int share = (available - total) / columns;
            int left = 0;
            for (int c = 0; c < columns; ++c) {
                lefts[size_t(c)] = left + share / 2;
                widths[size_t(c)] = needed[size_t(c)];
                left += needed[size_t(c)] + share;
            }
        }
        // Each field's buttons choose among themselves only.
        auto* group = new QButtonGroup(this);
        for (int k = 0; k < count; ++k) {
            auto* option = new QRadioButton(st.items[k], this);
            group->addButton(option);
            option->setObjectName(QStringLiteral("%1(%2)").arg(name).arg(k));
            const int c = k / per_column;
            option->setGeometry(twips(x + lefts[size_t(c)], top + (k % per_column) * pitch, widths[size_t(c)],
                                      kControlHeightTwips));
            input_toggle_look(option);
            option->setChecked(k == st.index);
            connect(option, &QRadioButton::toggled, this, [this, field, k](bool on) {
                // toggled also fires for the button that loses the mark; only the newly marked one
                // is a choice.
                if (!on) return;
                model_.choose(field, k);
                refresh();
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
        input_toggle_look(box);
        box->setChecked(st.checked);
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            model_.tick(field, on);
            // A tick updates enabled states and colours only; texts, labels and visibility are not
            // read again here.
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
        // The filter is what makes eventFilter() see this box lose the focus; boxes without a
        // leave check are not watched.
        if (f.leave != LeaveCheck::none) box->installEventFilter(this);
        controls.push_back(box);
    } else {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        box->setGeometry(place);
        box->setMaxVisibleItems(12);
        box->addItems(st.items);
        if (list_only(f)) {
            // The index is set before connecting, so it does not count as a choice.
            box->setCurrentIndex(st.index);
            connect(box, &QComboBox::currentIndexChanged, this, [this, field](int i) {
                model_.choose(field, i);
                refresh();
            });
        } else {
            editable_as_typed(box);
            box->setInsertPolicy(QComboBox::NoInsert);
            // The typed text is what counts here: no item is selected, and the edit line shows the
            // model's text even if it is not in the list. Picking an item changes the edit text
            // and so reaches the model by the same signal.
            box->setCurrentIndex(-1);
            box->setEditText(st.text);
            connect(box, &QComboBox::editTextChanged, this, [this, field](const QString& text) { model_.type(field, text); });
        }
        controls.push_back(box);
    }
    if (!suffix.isEmpty()) input_label(suffix, LabelColour::white, this, twips(x + control_w + 45, top, suffix_w, kControlHeightTwips));
    for (QWidget* control : controls) control->setVisible(st.visible);
    if (QWidget* label = labels_[size_t(field)]) label->setVisible(st.visible);
}

// Copies the enabled state from the model to controls and labels, then repaints the colour fields,
// whose shade depends on that state.
void ParameterDialog::refresh_enabled() {
    for (size_t i = 0; i < controls_.size(); ++i) {
        for (QWidget* control : controls_[i]) control->setEnabled(model_.field(int(i)).enabled);
        if (labels_[i]) labels_[i]->setEnabled(model_.field(int(i)).enabled);
    }
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (model_.form().fields[i].kind == FieldKind::colour) paint_colour(int(i));
    }
}

// Called after a choice that can affect other fields. Only line edits get their text rewritten;
// combo boxes, lists and marks stay as the user left them.
void ParameterDialog::refresh() {
    for (size_t i = 0; i < controls_.size(); ++i) {
        const FieldState& st = model_.field(int(i));
        if (controls_[i].empty()) continue;
        // Writing an equal text would still move the caret, so it is skipped. A differing one
        // emits textChanged and passes through model_.type() again.
        if (auto* line = qobject_cast<QLineEdit*>(controls_[i].front()); line && line->text() != st.text) {
            line->setText(st.text);
        }
        for (QWidget* control : controls_[i]) control->setVisible(st.visible);
        if (auto* label = qobject_cast<QLabel*>(labels_[i])) {
            label->setVisible(st.visible);
            label->setText(st.label);
        }
    }
    refresh_enabled();
}

// The field's text holds the colour as a decimal number with red in the lowest byte, then green,
// then blue: 255 is pure red, 16711680 pure blue. A text that is not a number reads as 0, black.
void ParameterDialog::paint_colour(int field) {
    const FieldForm& f = model_.form().fields[size_t(field)];
    const uint32_t value = model_.field(field).text.toUInt();
    const QColor colour(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    auto* button = static_cast<QPushButton*>(controls_[size_t(field)].front());
    // With sample_text_only the button stays white and the colour shows in the sample's text
    // alone.
    const QColor face = f.tint == Tint::sample_text_only ? QColor(Qt::white) : colour;
    // A style sheet colour does not dim by itself, so a disabled field is drawn darker.
    const QColor shown = model_.field(field).enabled ? face : face.darker(150);
    button->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(shown.name()));
    // Forms without a font field have no sample, and only the button is painted.
    if (!sample_) return;
    QPalette p = sample_->palette();
    if (f.tint == Tint::sample_text || f.tint == Tint::sample_text_only) p.setColor(QPalette::WindowText, colour);
    if (f.tint == Tint::sample_back) p.setColor(QPalette::Window, colour);
    sample_->setPalette(p);
}

void ParameterDialog::choose_colour(int field) {
    const uint32_t value = model_.field(field).text.toUInt();
    const QColor start(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    // The chart's own colour chooser; a cancelled one keeps the colour.
    const QColor chosen = QColorDialog::getColor(start, this, QString(), QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid()) return;
    // Packs the channels the way paint_colour() unpacks them: red 255, green 128, blue 0 gives 255
    // + 32768 = 33023. The model must be set first, because the repaint reads the value back from
    // it.
    model_.set_colour(field, uint32_t(chosen.red()) + 256u * uint32_t(chosen.green()) + 65536u * uint32_t(chosen.blue()));
    paint_colour(field);
}

void ParameterDialog::choose_font(int field) {
    bool ok = false;
    // Starts from the sample's font, so a second visit continues from the last choice. sample_
    // exists here, as the branch that makes this button also makes the sample.
    const QFont chosen = QFontDialog::getFont(&ok, sample_->font(), this);
    if (!ok) return;
    sample_->setFont(chosen);
    model_.set_font(field, {chosen.family(), chosen.pointSizeF(), chosen.bold(), chosen.italic()});
}

// If the model refuses, the window stays open and the focus goes to the first control of the
// refused field; a negative index means no field is to blame and the focus is left alone.
void ParameterDialog::confirm_fields() {
    if (model_.ok(block_, notifier_)) {
        accept();
        return;
    }
    const int refused = model_.refused_field();
    if (refused >= 0 && !controls_[size_t(refused)].empty()) controls_[size_t(refused)].front()->setFocus();
}

void ParameterDialog::reject() {
    // The model gets the block before the base class ends the dialog.
    model_.cancel(block_);
    DialogFrame::reject();
}

bool ParameterDialog::eventFilter(QObject* watched, QEvent* event) {
    // checking_ is set while a check runs: a message from the model, or putting the focus back,
    // can itself make a box lose the focus and would start the check again. A hidden window is not
    // checked either, so closing does not trigger it.
    if (event->type() == QEvent::FocusOut && !checking_ && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The window losing the focus, or a list popping up, is not the user leaving the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (size_t i = 0; i < controls_.size(); ++i) {
                if (controls_[i].empty() || controls_[i].front() != watched) continue;
                checking_ = true;
                // A refused value brings the focus back to the box. The event itself is not
                // swallowed; it still goes on to the base class.
                if (!model_.leave(int(i), notifier_)) controls_[i].front()->setFocus();
                checking_ = false;
            }
        }
    }
    return DialogFrame::eventFilter(watched, event);
}

void ParameterDialog::showEvent(QShowEvent* event) {
    DialogFrame::showEvent(event);
    const int first = model_.form().first_focus;
    // Without a first field the OK button takes the focus, which is why build() keeps it in ok_.
    QWidget* target = first >= 0 ? controls_[size_t(first)].front() : ok_;
    // Of option buttons, the chosen one.
    for (QWidget* control : first >= 0 ? controls_[size_t(first)] : std::vector<QWidget*>{}) {
        if (auto* option = qobject_cast<QRadioButton*>(control); option && option->isChecked()) target = option;
    }
    target->setFocus();
    // The box opens with its text and the caret after it; QDialog's show selects it by a tab
    // focus event after this.
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        // With zero delay this runs once control is back in the event loop. The line is passed as
        // context, so the call is dropped if the box is destroyed before then.
        QTimer::singleShot(0, line, [line] {
            line->deselect();
            line->end(false);
        });
    }
}

}  // namespace kavo
