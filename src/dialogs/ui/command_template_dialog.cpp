#include "dialogs/ui/command_template_dialog.h"

#include "dialogs/ui/input_look.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kavo {

namespace {

constexpr int kButtonPitchTwips = 330;
constexpr int kOpHeightTwips = 300;

}  // namespace

CommandTemplateDialog::CommandTemplateDialog(DialogExchange& block, Notifier& notifier, QWidget* parent)
    : DialogFrame(parent, "F_input60", QString::fromUtf16(kDialogCaption), FormBorder::borderless, Opens::on_screen,
                  OtherKeys::nothing),
      block_(block), notifier_(notifier) {
    model_.load(block_);
    const DialogForm& form = dialog_form(DialogId::Input60);
    input_window(*this, form.width, form.height);
    input_heading(form.heading, QString::fromUtf16(form.fixed_heading), this, form.width);
    const int inner = form.width - 2 * kMarginTwips;
    int top = first_row_twips(true);

    op_buttons_.assign(CommandTemplateModel::buttons().size(), nullptr);
    // A pane of buttons: `count` of them from `first`, `columns` to a row.
    auto pane = [&](int first, int count, int columns) {
        const int cell = inner / columns;
        for (int k = 0; k < count; ++k) {
            const int index = first + k;
            auto* b = new QPushButton(CommandTemplateModel::buttons()[size_t(index)].caption, this);
            b->setObjectName(QStringLiteral("C_op(%1)").arg(index));
            b->setGeometry(twips(kMarginTwips + (k % columns) * cell, top + (k / columns) * kButtonPitchTwips, cell - 30,
                                 kOpHeightTwips));
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::NoFocus);  // the caret stays in the path box
            op_buttons_[size_t(index)] = b;
            connect(b, &QPushButton::clicked, this, [this, index] {
                if (model_.press(index, notifier_)) format_->setPlainText(model_.template_text());
            });
        }
        top += ((count + columns - 1) / columns) * kButtonPitchTwips + 45;
    };
    pane(0, 20, 5);    // date and time
    pane(20, 12, 12);  // numeric variables
    pane(32, 12, 12);  // text variables, "←" and "Enter"
    pane(44, 25, 13);  // characters
    pane(71, 10, 13);  // digits

    auto label = [&](const QString& text, int width, const char* name) {
        input_label(text, LabelColour::white, this, twips(kMarginTwips, top, width, kControlHeightTwips))
            ->setObjectName(QLatin1String(name));
    };
    constexpr int kLabelWidth = 1560;
    label(QStringLiteral("命令檔格式"), kLabelWidth, "Label1");
    format_ = new QPlainTextEdit(this);
    format_->setObjectName(QStringLiteral("L_format"));
    format_->setReadOnly(true);
    format_->setFocusPolicy(Qt::NoFocus);
    format_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    format_->setWordWrapMode(QTextOption::WrapAnywhere);
    format_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    format_->setGeometry(twips(kMarginTwips + kLabelWidth, top, inner - kLabelWidth, 2 * kControlHeightTwips + 90));
    format_->setPlainText(model_.template_text());
    top += 2 * kControlHeightTwips + 90 + 90;

    label(QStringLiteral("命令檔路徑"), kLabelWidth, "Label2");
    path_ = new QLineEdit(model_.path(), this);
    path_->setObjectName(QStringLiteral("T_path"));
    path_->setGeometry(twips(kMarginTwips + kLabelWidth, top, inner - kLabelWidth, kControlHeightTwips));
    connect(path_, &QLineEdit::textChanged, this, [this](const QString& text) { model_.type_path(text); });
    top += kRowPitchTwips;

    label(QStringLiteral("每根K線限定次數"), kLabelWidth, "Label3");
    count_ = new QComboBox(this);
    count_->setObjectName(QStringLiteral("Cb1"));
    count_->addItems(CommandTemplateModel::count_items());
    count_->setCurrentText(model_.count());
    count_->setGeometry(twips(kMarginTwips + kLabelWidth, top, 1200, kControlHeightTwips));
    connect(count_, &QComboBox::currentTextChanged, this, [this](const QString& item) { model_.choose_count(item); });

    const InputButtons buttons = input_buttons(*this, form.width, form.height - kButtonHeightTwips - 165);
    set_ok(buttons.ok, [this] {
        if (model_.ok(block_, notifier_)) {
            accept();
        } else if (model_.path_refused()) {
            path_->setFocus();
        }
    });
    set_cancel(buttons.cancel);
    enter_confirms(path_);
    escape_cancels(path_);
    setTabOrder(path_, count_);
    setTabOrder(count_, buttons.ok);
    setTabOrder(buttons.ok, buttons.cancel);
    path_->setFocus();
}

void CommandTemplateDialog::showEvent(QShowEvent* event) {
    DialogFrame::showEvent(event);
    path_->setFocus();
}

}  // namespace kavo
