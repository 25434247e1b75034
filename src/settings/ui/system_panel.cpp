/*
 * Builds the system panel's left half and handles opening, closing and saving for it. fill puts
 * the settings in memory into the controls; a click that opens the panel then reads the default
 * programs from the table again, and closing writes them back. The custom DDE boxes don't wait for
 * closing: eventFilter saves them when one loses the focus, and it passes the boxes of the right
 * half to text_left. Failures to read or write go to the log.
 */
#include "settings/ui/system_panel.h"

#include "widgets/form_look.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace kavo {

namespace {

constexpr int kSourceFrameWidth = 440;
constexpr int kOptionWidth = 140;

void quietly(const Status& done, const char* what) {
    // The panel tells the user nothing; the log keeps what was not stored.
    if (!done) qWarning().noquote() << what << done.error();
}

}  // namespace

SystemPanel::SystemPanel(Settings& settings, Hooks hooks, QWidget* parent)
    : QFrame(parent), settings_(settings), hooks_(std::move(hooks)) {
    form_panel_look(this, "P_sys");
    title_ = form_title(QString::fromUtf16(kSystemPanelTitle), "Label_sys", this, QRect(4, 4, 200, 20));
    close_ = new QPushButton(QStringLiteral("↓"), this);
    close_->setObjectName(QStringLiteral("C_sys_cancle"));
    connect(close_, &QPushButton::clicked, this, &SystemPanel::c_sys_cancle_click);
    // The order counts: the default programs are placed below the source frame's geometry, and
    // build_options sets the panel's final size, from which the close button gets its place at the
    // right edge.
    build_source_frame();
    build_default_programs();
    build_options();
    close_->setGeometry(width() - 32, 4, 28, 20);
    hide();
}

void SystemPanel::build_source_frame() {
    source_frame_ = new QGroupBox(QStringLiteral("資訊源選擇"), this);
    source_frame_->setObjectName(QStringLiteral("Frame_source"));
    source_frame_->setGeometry(4, 4 + kRow + 8, kSourceFrameWidth, 9 * kRow + 8);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < kQuoteSourceCount; ++i) {
        auto* option = new QRadioButton(QString::fromUtf16(quote_source(i).caption), source_frame_);
        option->setObjectName(QStringLiteral("Opt6_%1").arg(i));
        // Options run down in columns of eight: option 9 is in column 1, row 1, so it sits at x =
        // 8 + 140 = 148 and y = 20 + 22 = 42.
        option->setGeometry(8 + (i / 8) * kOptionWidth, 20 + (i % 8) * kRow, kOptionWidth - 4, kRow - 2);
        group->addButton(option, i);
        options_[size_t(i)] = option;
    }
    // idClicked comes from a user's click and not from setChecked, so show_source can check an
    // option without calling the hook.
    connect(group, &QButtonGroup::idClicked, this, [this](int option) {
        if (hooks_.select_quote_source) hooks_.select_quote_source(option);
        enable_dde_boxes(option == kCustomDdeSource);
    });
    const char16_t* captions[] = {u"Link Topic", u"成交價", u"累計成交量", u"成交時間"};
    const int x = 8 + 2 * kOptionWidth;
    // Label and box take alternate rows in the third column, at x = 288. For i = 1 the label is at
    // 20 + 2 * 22 = 64 and its box at 20 + 3 * 22 - 4 = 82. dde_[0] is the topic and dde_[1] to
    // dde_[3] are the items T_itm_0 to T_itm_2.
    for (size_t i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromUtf16(captions[i]), source_frame_);
        label->setGeometry(x, 20 + int(2 * i) * kRow, kSourceFrameWidth - x - 8, kRow - 4);
        auto* box = new QLineEdit(source_frame_);
        box->setObjectName(i == 0 ? QStringLiteral("T_topic") : QStringLiteral("T_itm_%1").arg(i - 1));
        box->setGeometry(x, 20 + int(2 * i + 1) * kRow - 4, kSourceFrameWidth - x - 8, kRow - 2);
        box->installEventFilter(this);
        dde_labels_[i] = label;
        dde_[i] = box;
    }
}

void SystemPanel::build_default_programs() {
    // The frame starts at 34 and is 206 high, so bottom() is 239 and top is 247; the three program
    // rows follow at 269, 291 and 313.
    const int top = source_frame_->geometry().bottom() + 8;
    default_on_ = new QCheckBox(QStringLiteral("預設初始程式"), this);
    default_on_->setObjectName(QStringLiteral("Chk_defprg"));
    default_on_->setGeometry(8, top, 160, kRow);
    connect(default_on_, &QCheckBox::toggled, this, &SystemPanel::enable_default_fields);
    for (int i = 0; i < 3; ++i) {
        const int y = top + (i + 1) * kRow;
        auto* label = new QLabel(QString::number(i + 1), this);
        label->setGeometry(12, y, 16, kRow - 2);
        auto* product = new QComboBox(this);
        product->setObjectName(QStringLiteral("Cb_defprod_%1").arg(i));
        // Editable: a stored code outside the list still shows as stored.
        editable_as_typed(product);
        product->setGeometry(30, y, 80, kRow - 2);
        auto* file = new QLineEdit(this);
        file->setObjectName(QStringLiteral("T_defprg_%1").arg(i));
        // The width of 328 ends the box at 444, in line with the source frame's right edge.
        file->setGeometry(116, y, kSourceFrameWidth - 116 + 4, kRow - 2);
        products_[size_t(i)] = product;
        files_[size_t(i)] = file;
    }
    // The new check box is unticked and has sent no toggled signal yet, so the fields are disabled
    // by hand to match it.
    enable_default_fields(false);
}

void SystemPanel::fill(const std::array<QStringList, 3>& product_items) {
    DefaultProgramFields fields;
    fields.on = settings_.default_program_on;
    fields.products = settings_.default_program_products;
    fields.files = settings_.default_program_files;
    // The lists are filled before show_fields sets the texts, because clear and addItems change
    // what a combo box shows.
    for (size_t i = 0; i < 3; ++i) {
        products_[i]->clear();
        products_[i]->addItems(product_items[i]);
    }
    show_fields(fields);
    CustomDdeFields dde;
    // The fields start from the texts shown, so an entry that fill_custom_dde leaves alone keeps
    // its text.
    for (size_t i = 0; i < 4; ++i) dde[i] = dde_[i]->text();
    fill_custom_dde(settings_, dde);
    for (size_t i = 0; i < 4; ++i) dde_[i]->setText(dde[i]);
    show_source(settings_.quote_source);
}

void SystemPanel::c_sys_click() {
    if (!hooks_.settings_table) return;
    // The table is fetched before the panel's state is looked at: without one this click neither
    // opens nor closes the panel. The ↓ button closes it even then.
    Result<SettingsTable> table = hooks_.settings_table();
    if (!table) {
        quietly(Status(table.failure()), "system panel:");
        return;
    }
    if (open_) {
        close_and_save(*table);
        return;
    }
    open_ = true;
    show();
    raise();
    // Starts from the fields on screen, so that load_default_programs replaces only what it reads.
    DefaultProgramFields fields = shown_fields();
    const Status loaded = load_default_programs(*table, fields, settings_.default_program_on);
    // Whatever was read before a failure still shows.
    show_fields(fields);
    quietly(loaded, "default programs not read:");
}

void SystemPanel::c_sys_cancle_click() {
    // Hidden before the table is asked for, so the panel closes even when nothing can be saved;
    // close_and_save merely repeats these two steps.
    open_ = false;
    hide();
    if (!hooks_.settings_table) return;
    Result<SettingsTable> table = hooks_.settings_table();
    if (!table) {
        quietly(Status(table.failure()), "default programs not saved:");
        return;
    }
    close_and_save(*table);
}

void SystemPanel::close_and_save(SettingsTable& table) {
    open_ = false;
    hide();
    quietly(save_default_programs(table, shown_fields(), settings_.default_program_on), "default programs not saved:");
}

void SystemPanel::save_dde() {
    CustomDdeFields fields;
    for (size_t i = 0; i < 4; ++i) fields[i] = dde_[i]->text();
    // The intake reads the rows when it opens; memory follows for whatever reads it there.
    settings_.dde_topic = fields[0];
    // The topic takes fields[0], so items are shifted by one: T_itm_2 is fields[3] and goes to
    // dde_items[2]. Memory is updated even when no table can be had for the rows.
    for (size_t i = 0; i < 3; ++i) settings_.dde_items[i] = fields[i + 1];
    if (!hooks_.settings_table) return;
    Result<SettingsTable> table = hooks_.settings_table();
    quietly(table ? save_custom_dde(*table, fields) : Status(table.failure()), "custom DDE rows not saved:");
}

bool SystemPanel::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a box saves even when its text did not change, which editingFinished would skip.
    // Losing the focus to another window (perhaps another copy, which wrote the common rows since)
    // or to the box's menu is no leaving.
    if (event->type() == QEvent::FocusOut && std::find(dde_.begin(), dde_.end(), watched) != dde_.end()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) save_dde();
    }
    if (event->type() == QEvent::FocusOut) {
        const auto box = std::find(texts_.begin(), texts_.end(), watched);
        // Switching to another window is no leaving of the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (box != texts_.end() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // A box's position in texts_ is its SystemText value, since text_box stored it there;
            // the box at position 2 is thus reported as SystemText(2).
            text_left(SystemText(box - texts_.begin()));
        }
    }
    // The event is passed on in every case, so the box still does its own work on losing the
    // focus.
    return QFrame::eventFilter(watched, event);
}

void SystemPanel::show_source(int option) {
    // A number outside the list leaves the checked option as it was; the DDE boxes are still set
    // by the comparison below.
    if (option >= 0 && option < kQuoteSourceCount) options_[size_t(option)]->setChecked(true);
    enable_dde_boxes(option == kCustomDdeSource);
}

void SystemPanel::enable_source_options(bool enabled) {
    for (QRadioButton* option : options_) option->setEnabled(enabled);
}

void SystemPanel::enable_default_fields(bool enabled) {
    for (size_t i = 0; i < 3; ++i) {
        products_[i]->setEnabled(enabled);
        files_[i]->setEnabled(enabled);
    }
}

void SystemPanel::enable_dde_boxes(bool enabled) {
    for (QLineEdit* box : dde_) box->setEnabled(enabled);
}

// Disabled fields are read as well, so with the check box off the products and files entered are
// still part of what is saved.
DefaultProgramFields SystemPanel::shown_fields() const {
    DefaultProgramFields fields;
    fields.on = default_on_->isChecked();
    for (size_t i = 0; i < 3; ++i) {
        fields.products[i] = products_[i]->currentText();
        fields.files[i] = files_[i]->text();
    }
    return fields;
}

void SystemPanel::show_fields(const DefaultProgramFields& fields) {
    default_on_->setChecked(fields.on);
    // setChecked runs no toggled signal when the state stays; the fields follow the box always.
    enable_default_fields(fields.on);
    for (size_t i = 0; i < 3; ++i) {
        products_[i]->setCurrentText(fields.products[i]);
        files_[i]->setText(fields.files[i]);
    }
}

}  // namespace kavo
