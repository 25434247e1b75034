/*
 * Builds the windows of the program file dialogs and runs them modally. show_file_dialog makes one
 * FileDialogModel, picks one of two layouts by member and returns the model's choice, or an empty
 * one when the dialog was not accepted. The widgets hold no file rules: their handlers pass texts
 * to the model and refill the lists from it. Model and dialog live on the stack until exec
 * returns, which is why the handlers may capture locals by reference.
 */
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

// The button belongs to the dialog, which deletes it; callers only borrow the pointer.
QPushButton* make_button(QDialog& d, const QString& text, const char* name, const QRect& place, const char* colour) {
    auto* b = new QPushButton(text, &d);
    b->setObjectName(QString::fromLatin1(name));
    b->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(colour)));
    b->setGeometry(place);
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter would then
    // press the one with the focus, 刪除 included.
    b->setAutoDefault(false);
    b->setFont(ming_font(9));
    return b;
}

// The Ming face's low strokes ("_") sit under the row Qt gives an item of its height.
void roomy_rows(QListWidget* list) { list->setStyleSheet(QStringLiteral("QListWidget::item { padding-bottom: 2px; }")); }

// Clearing deletes the old items, so no QListWidgetItem pointer may be kept across a call.
void fill(QListWidget* list, const QStringList& names) {
    list->clear();
    list->addItems(names);
}

FileChoice show_list_member(QWidget* parent, FileDialogModel& model) {
    const FileDialogForm& form = model.form();
    DialogFrame dialog(parent, form.name, form.caption, FormBorder::tool_window,
                       form.centred ? DialogFrame::Opens::on_screen : DialogFrame::Opens::over_parent,
                       DialogFrame::OtherKeys::nothing);
    dialog.setFont(ming_font(9));
    // The title label and box take the top of the form, and everything below moves down by this
    // much: the name box goes from 120 to 780 twips, the list from 480 to 1140. The form's height
    // grows from 3495 to 4185 to make room.
    const int shift = form.title_box ? 660 : 0;
    const int width = form.title_box ? 4305 : 4380;
    const int height = form.title_box ? 4185 : 3495;
    dialog.setFixedSize(twips(0, 0, width - kFrameWidth, height - kFrameHeight).size());

    // Stays null for the members without a title box; the 確定 handler tests it before reading the
    // title.
    QLineEdit* title = nullptr;
    if (form.title_box) {
        auto* label = new QLabel(QStringLiteral("程式標題"), &dialog);
        label->setObjectName(QStringLiteral("Label1"));
        label->setGeometry(twips(240, 120, 1500, 240));
        title = new QLineEdit(QString::fromUtf16(kDefaultProgramTitle), &dialog);
        title->setObjectName(QStringLiteral("T_title"));
        title->setGeometry(twips(240, 360, 3855, 270));
    }
    auto* name = new QLineEdit(&dialog);  // file_path is emptied by every caller first
    name->setObjectName(QStringLiteral("Text1"));
    name->setGeometry(twips(240, 120 + shift, 2415, 270));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("File1"));
    list->setGeometry(twips(240, 480 + shift, 2415, 2610));
    roomy_rows(list);
    fill(list, model.files());
    auto* kind = new QLineEdit(form.kind_text, &dialog);
    kind->setObjectName(QStringLiteral("Text2"));
    kind->setReadOnly(true);
    kind->setFocusPolicy(Qt::NoFocus);
    kind->setGeometry(twips(240, 3120 + shift, 2415, 270));
    QPushButton* ok = make_button(dialog, QStringLiteral("確定"), "Command1", twips(3000, 120 + shift, 1095, 375), "rgb(192,255,192)");
    QPushButton* cancel = make_button(dialog, QStringLiteral("取消"), "Command2", twips(3000, 600 + shift, 1095, 375), "rgb(192,192,255)");
    QPushButton* kill = make_button(dialog, QStringLiteral("刪除"), "C_kill", twips(3000, 3060 + shift, 1095, 315), "rgb(255,192,192)");

    // A click only fills the name box; the dialog closes through 確定, so the name can still be
    // edited.
    QObject::connect(list, &QListWidget::itemClicked, &dialog, [&](QListWidgetItem* item) {
        name->setText(model.clicked(item->text()));
    });
    dialog.set_ok(ok, [&] {
        // confirm may put up the overwrite question itself, so a second modal box can run inside
        // this handler. When it gives false the dialog stays open and the focus returns to the
        // name box, with a message only if the model has a reason to tell.
        if (model.confirm(name->text(), title ? title->text() : QString())) {
            dialog.accept();
            return;
        }
        if (!model.refusal().isEmpty()) MessageBoxNotifier(&dialog).message(model.refusal(), QStringLiteral("注意"));
        name->setFocus();
    });
    dialog.set_cancel(cancel);
    dialog.on_enter(name, [&] { dialog.confirm(); });
    QObject::connect(kill, &QPushButton::clicked, &dialog, [&] {
        // The list is read again only after a file has really gone; the name box keeps its text
        // either way.
        if (model.remove(name->text())) fill(list, model.files());
    });
    if (!form.centred) place_on_screen(dialog, QPoint(to_pixels(5145), to_pixels(3315)));
    name->setFocus();
    // exec runs its own event loop, so the handlers above do their work before this line goes on.
    if (dialog.exec() != QDialog::Accepted) return {};
    return model.choice();
}

// The drive box, folder list and file list all show the model's one current folder. Each change
// goes to the model first and show_folder then redraws the three from it. There is no 取消 button
// here; closing the window gives the empty choice.
FileChoice show_command_file_member(QWidget* parent, FileDialogModel& model) {
    const FileDialogForm& form = model.form();
    DialogFrame dialog(parent, form.name, form.caption, FormBorder::tool_window, DialogFrame::Opens::on_screen,
                       DialogFrame::OtherKeys::nothing);
    dialog.setFont(ming_font(9));
    dialog.setFixedSize(twips(0, 0, 6750 - kFrameWidth, 3975 - kFrameHeight).size());
    auto* drive_box = new QComboBox(&dialog);
    drive_box->setObjectName(QStringLiteral("Drive1"));
    drive_box->setGeometry(twips(180, 180, 2835, 300));
    auto* folders = new QListWidget(&dialog);
    folders->setObjectName(QStringLiteral("Dir1"));
    folders->setGeometry(twips(180, 540, 2775, 2820));
    auto* files = new QListWidget(&dialog);
    files->setObjectName(QStringLiteral("File1"));
    files->setGeometry(twips(3120, 240, 3435, 3150));
    roomy_rows(files);
    roomy_rows(folders);
    auto* label = new QLabel(QStringLiteral("選擇檔案"), &dialog);
    label->setGeometry(twips(240, 3600, 840, 240));
    auto* path = new QLineEdit(&dialog);
    path->setObjectName(QStringLiteral("T_file"));
    path->setGeometry(twips(1080, 3540, 3435, 270));
    QPushButton* ok = make_button(dialog, QStringLiteral("確定"), "Command1", twips(4680, 3540, 1875, 375), "rgb(192,255,192)");

    const QList<QChar> letters = model.drives();
    for (QChar c : letters) drive_box->addItem(QString(c) + u':');
    auto show_folder = [&] {
        folders->clear();
        folders->addItem(model.folder());
        // A root such as "c:\" has three characters and gets no row for going up.
        if (model.folder().size() > 3) folders->addItem(QStringLiteral(".."));
        for (const QString& f : model.folders()) folders->addItem(QStringLiteral("[") + f + u']');
        fill(files, model.files());
        const QString drive = model.folder().left(2);
        QSignalBlocker quiet(drive_box);
        // This selects the entry with exactly this text, so the entries must have the form of the
        // folder's first two characters; without a match the box stays as it is.
        drive_box->setCurrentText(drive);
    };
    show_folder();
    QObject::connect(drive_box, &QComboBox::textActivated, &dialog, [&](const QString& text) {
        // A drive that cannot be read keeps the drive and folder shown before.
        model.choose_drive(text.at(0));
        // Needed after a failure too: the box already shows the drive just picked, and this sets
        // it back to the model's.
        show_folder();
    });
    QObject::connect(folders, &QListWidget::itemDoubleClicked, &dialog, [&](QListWidgetItem* item) {
        QString name = item->text();
        // The brackets mark a subfolder: "[data]" has six characters, and the four from position 1
        // give "data". The first row, the current folder's path, has no brackets and is ignored.
        if (name.startsWith(u'[') && name.endsWith(u']')) name = name.mid(1, name.size() - 2);
        else if (name != QLatin1String("..")) return;
        model.open_folder(name);
        // Redrawing clears the list and deletes the item that was clicked, so item must not be
        // used after this.
        show_folder();
    });
    QObject::connect(files, &QListWidget::itemClicked, &dialog, [&](QListWidgetItem* item) {
        path->setText(model.clicked(item->text()));
    });
    dialog.set_ok(ok, [&] {
        // The result can be dropped because confirm gives true for ChooseCommandFile whatever the
        // box holds.
        model.confirm(path->text());
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted) return {};
    return model.choice();
}

}  // namespace

// request.drives must be set, although its default is null: it is dereferenced at once, and the
// mapper must live until the dialog closes.
FileChoice show_file_dialog(QWidget* parent, const FileDialogRequest& request) {
    FileDialogModel model(request.member, *request.drives, request.base_folder, request.open_mode,
                          [parent](const QString& text, const QString& caption) {
                              // The dialog does not exist yet when this lambda is made, so its
                              // window is looked up when the question comes; the caller's parent
                              // serves if no modal window is active.
                              return MessageBoxAsker(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : parent)
                                  .ask_yes_no(text, caption);
                          });
    if (request.member == FileDialogMember::ChooseCommandFile) return show_command_file_member(parent, model);
    return show_list_member(parent, model);
}

}  // namespace kavo
