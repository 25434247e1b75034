#include "program_files/ui/strategy_file_dialog.h"

#include "widgets/dialog_frame.h"
#include "widgets/form_look.h"
#include "widgets/message_box_asker.h"
#include "widgets/message_box_notifier.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kavo {

namespace {

// The forms' sizes are taken for their client areas: the controls reach that far.
constexpr int kFrameWidth = 0;
constexpr int kFrameHeight = 0;

QPushButton* make_button(QDialog& d, const QString& text, const char* name, const QRect& place, const char* colour) {
    auto* b = new QPushButton(text, &d);
    b->setObjectName(QString::fromLatin1(name));
    b->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(colour)));
    b->setGeometry(place);
    b->setAutoDefault(false);
    b->setFont(ming_font(9));
    return b;
}

// The Ming face's low strokes ("_") sit under the row Qt gives an item of its height.
void roomy_rows(QListWidget* list) { list->setStyleSheet(QStringLiteral("QListWidget::item { padding-bottom: 2px; }")); }

void fill(QListWidget* list, const QStringList& names) {
    list->clear();
    list->addItems(names);
}

}  // namespace

FileListWindow::FileListWindow(QWidget* parent, FileDialogModel& model)
    : DialogFrame(parent, model.form().name, model.form().caption, FormBorder::tool_window,
                  model.form().centred ? DialogFrame::Opens::on_screen : DialogFrame::Opens::over_parent,
                  DialogFrame::OtherKeys::nothing),
      model_(model) {
    const FileDialogForm& form = model_.form();
    setFont(ming_font(9));
    const int shift = form.title_box ? 660 : 0;
    const int width = form.title_box ? 4305 : 4380;
    const int height = form.title_box ? 4185 : 3495;
    setFixedSize(twips(0, 0, width - kFrameWidth, height - kFrameHeight).size());

    if (form.title_box) {
        c_.Label1 = new QLabel(QStringLiteral("程式標題"), this);
        c_.Label1->setObjectName(QStringLiteral("Label1"));
        c_.Label1->setGeometry(twips(240, 120, 1500, 240));
        c_.T_title = new QLineEdit(QString::fromUtf16(kDefaultProgramTitle), this);
        c_.T_title->setObjectName(QStringLiteral("T_title"));
        c_.T_title->setGeometry(twips(240, 360, 3855, 270));
    }
    QLineEdit* name = c_.Text1 = new QLineEdit(this);  // file_path is emptied by every caller first
    name->setObjectName(QStringLiteral("Text1"));
    name->setGeometry(twips(240, 120 + shift, 2415, 270));
    QListWidget* list = c_.File1 = new QListWidget(this);
    list->setObjectName(QStringLiteral("File1"));
    list->setGeometry(twips(240, 480 + shift, 2415, 2610));
    roomy_rows(list);
    fill(list, model_.files());
    c_.Text2 = new QLineEdit(form.kind_text, this);
    c_.Text2->setObjectName(QStringLiteral("Text2"));
    c_.Text2->setReadOnly(true);
    c_.Text2->setFocusPolicy(Qt::NoFocus);
    c_.Text2->setGeometry(twips(240, 3120 + shift, 2415, 270));
    c_.Command1 = make_button(*this, QStringLiteral("確定"), "Command1", twips(3000, 120 + shift, 1095, 375), "rgb(192,255,192)");
    c_.Command2 = make_button(*this, QStringLiteral("取消"), "Command2", twips(3000, 600 + shift, 1095, 375), "rgb(192,192,255)");
    c_.C_kill = make_button(*this, QStringLiteral("刪除"), "C_kill", twips(3000, 3060 + shift, 1095, 315), "rgb(255,192,192)");

    connect(list, &QListWidget::itemClicked, this, [this, name](QListWidgetItem* item) {
        name->setText(model_.clicked(item->text()));
    });
    set_ok(c_.Command1, [this, name] {
        if (model_.confirm(name->text(), c_.T_title ? c_.T_title->text() : QString())) {
            accept();
            return;
        }
        if (!model_.refusal().isEmpty()) MessageBoxNotifier(this).message(model_.refusal(), QStringLiteral("注意"));
        name->setFocus();
    });
    set_cancel(c_.Command2);
    on_enter(name, [this] { confirm(); });
    connect(c_.C_kill, &QPushButton::clicked, this, [this, name, list] {
        if (model_.remove(name->text())) fill(list, model_.files());
    });
    if (!form.centred) place_on_screen(*this, QPoint(to_pixels(5145), to_pixels(3315)));
    name->setFocus();
}

CommandFileWindow::CommandFileWindow(QWidget* parent, FileDialogModel& model)
    : DialogFrame(parent, model.form().name, model.form().caption, FormBorder::tool_window, DialogFrame::Opens::on_screen,
                  DialogFrame::OtherKeys::nothing),
      model_(model) {
    setFont(ming_font(9));
    setFixedSize(twips(0, 0, 6750 - kFrameWidth, 3975 - kFrameHeight).size());
    c_.Drive1 = new QComboBox(this);
    c_.Drive1->setObjectName(QStringLiteral("Drive1"));
    c_.Drive1->setGeometry(twips(180, 180, 2835, 300));
    c_.Dir1 = new QListWidget(this);
    c_.Dir1->setObjectName(QStringLiteral("Dir1"));
    c_.Dir1->setGeometry(twips(180, 540, 2775, 2820));
    c_.File1 = new QListWidget(this);
    c_.File1->setObjectName(QStringLiteral("File1"));
    c_.File1->setGeometry(twips(3120, 240, 3435, 3150));
    roomy_rows(c_.File1);
    roomy_rows(c_.Dir1);
    auto* label = new QLabel(QStringLiteral("選擇檔案"), this);
    label->setGeometry(twips(240, 3600, 840, 240));
    c_.T_file = new QLineEdit(this);
    c_.T_file->setObjectName(QStringLiteral("T_file"));
    c_.T_file->setGeometry(twips(1080, 3540, 3435, 270));
    c_.Command1 = make_button(*this, QStringLiteral("確定"), "Command1", twips(4680, 3540, 1875, 375), "rgb(192,255,192)");

    for (QChar c : model_.drives()) c_.Drive1->addItem(QString(c) + u':');
    show_folder();
    connect(c_.Drive1, &QComboBox::textActivated, this, [this](const QString& text) {
        // A drive that cannot be read keeps the drive and folder shown before.
        model_.choose_drive(text.at(0));
        show_folder();
    });
    connect(c_.Dir1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        QString name = item->text();
        if (name.startsWith(u'[') && name.endsWith(u']')) name = name.mid(1, name.size() - 2);
        else if (name != QLatin1String("..")) return;
        model_.open_folder(name);
        show_folder();
    });
    connect(c_.File1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        c_.T_file->setText(model_.clicked(item->text()));
    });
    set_ok(c_.Command1, [this] {
        model_.confirm(c_.T_file->text());
        accept();
    });
}

void CommandFileWindow::show_folder() {
    c_.Dir1->clear();
    c_.Dir1->addItem(model_.folder());
    if (model_.folder().size() > 3) c_.Dir1->addItem(QStringLiteral(".."));
    for (const QString& f : model_.folders()) c_.Dir1->addItem(QStringLiteral("[") + f + u']');
    fill(c_.File1, model_.files());
    const QString drive = model_.folder().left(2);
    QSignalBlocker quiet(c_.Drive1);
    c_.Drive1->setCurrentText(drive);
}

FileChoice show_file_dialog(QWidget* parent, const FileDialogRequest& request) {
    FileDialogModel model(request.member, *request.drives, request.base_folder, request.open_mode,
                          [parent](const QString& text, const QString& caption) {
                              return MessageBoxAsker(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : parent)
                                  .ask_yes_no(text, caption);
                          });
    if (request.member == FileDialogMember::ChooseCommandFile) {
        CommandFileWindow dialog(parent, model);
        if (dialog.exec() != QDialog::Accepted) return {};
        return model.choice();
    }
    FileListWindow dialog(parent, model);
    if (dialog.exec() != QDialog::Accepted) return {};
    return model.choice();
}

}  // namespace kavo
