#include "dialogs/ui/import_source_dialog.h"

#include "dialogs/ui/input_look.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>

namespace kavo {

ImportSourceDialog::ImportSourceDialog(DialogExchange& block, Notifier& notifier, QWidget* parent,
                                       const DialogEnvironment* environment)
    : DialogFrame(parent, "F_input69", QString::fromUtf16(kDialogCaption), FormBorder::borderless, Opens::on_screen,
                  OtherKeys::nothing),
      model_(environment), block_(block), notifier_(notifier) {
    model_.load(block_);
    const DialogForm& form = dialog_form(DialogId::Input69);
    input_window(*this, form.width, form.height);
    input_heading(form.heading, QString::fromUtf16(form.fixed_heading), this, form.width);
    constexpr int kLabelWidth = 1020;
    const int box_left = kMarginTwips + kLabelWidth;
    const int box_width = form.width - box_left - kMarginTwips;
    auto place = [&](int row) { return twips(box_left, first_row_twips(true) + row * kRowPitchTwips, box_width, kControlHeightTwips); };
    auto label = [&](const QString& text, int row, const char* name) {
        input_label(text, LabelColour::white, this,
                     twips(kMarginTwips, first_row_twips(true) + row * kRowPitchTwips, kLabelWidth, kControlHeightTwips))
            ->setObjectName(QLatin1String(name));
    };

    label(QStringLiteral("K線"), 0, "Label1");
    bar_ = new QComboBox(this);
    bar_->setObjectName(QStringLiteral("Cb1"));
    bar_->setGeometry(place(0));
    bar_->setMaxVisibleItems(12);
    bar_->addItems(model_.bars());
    bar_->setCurrentIndex(model_.chosen_bar());
    connect(bar_, &QComboBox::currentIndexChanged, this, [this](int i) { model_.choose_bar(i); });

    auto line = [&](int row, const char* name, const QString& text) {
        auto* box = new QLineEdit(text, this);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(place(row));
        return box;
    };
    label(QStringLiteral("LinkTopic"), 1, "Label2");
    topic_ = line(1, "T_topic", model_.topic());
    connect(topic_, &QLineEdit::textChanged, this, [this](const QString& t) { model_.type_topic(t); });
    label(QStringLiteral("LinkItem"), 2, "Label3");
    item_ = line(2, "T_item", model_.item());
    connect(item_, &QLineEdit::textChanged, this, [this](const QString& t) { model_.type_item(t); });

    label(QStringLiteral("資訊名稱"), 3, "Label4");
    name_ = new QComboBox(this);
    name_->setObjectName(QStringLiteral("Cb2"));
    name_->setGeometry(place(3));
    name_->setMaxVisibleItems(12);
    editable_as_typed(name_);
    name_->setInsertPolicy(QComboBox::NoInsert);
    name_->addItems(model_.source_names());
    name_->setCurrentIndex(-1);
    name_->setEditText(model_.name());
    connect(name_, &QComboBox::editTextChanged, this, [this](const QString& t) { model_.type_name(t); });
    // A pick, unlike typing, fills the link from the first source of that name.
    connect(name_, &QComboBox::activated, this, [this](int index) {
        model_.pick_name(index);
        topic_->setText(model_.topic());
        item_->setText(model_.item());
    });

    const InputButtons buttons = input_buttons(*this, form.width, form.height - kButtonHeightTwips - 165);
    set_ok(buttons.ok, [this] {
        if (model_.ok(block_, notifier_)) {
            accept();
            return;
        }
        switch (model_.refused_box()) {
        case ImportSourceModel::Box::topic: topic_->setFocus(); break;
        case ImportSourceModel::Box::item: item_->setFocus(); break;
        case ImportSourceModel::Box::name: name_->setFocus(); break;
        case ImportSourceModel::Box::none: break;
        }
    });
    set_cancel(buttons.cancel);
    enter_confirms(name_);
    escape_cancels(name_);
    setTabOrder(bar_, topic_);
    setTabOrder(topic_, item_);
    setTabOrder(item_, name_);
    setTabOrder(name_, buttons.ok);
    setTabOrder(buttons.ok, buttons.cancel);
    bar_->setFocus();
}

void ImportSourceDialog::showEvent(QShowEvent* event) {
    DialogFrame::showEvent(event);
    bar_->setFocus();
}

}  // namespace kavo
