#include "editor/ui/keyword_picker.h"

#include "editor/keyword_table.h"
#include "widgets/dialog_frame.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace kavo {

namespace {

// Enter and Esc of the list; the arrows move the selection as a list's do.
class PickerList : public QListWidget {
public:
    using QListWidget::QListWidget;
    QString choice;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (currentItem()) choice = currentItem()->text();
            window()->close();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            choice.clear();
            window()->close();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
    // A double click does nothing; a click only selects.
    void mouseDoubleClickEvent(QMouseEvent*) override {}
};

}  // namespace

QString pick_keyword(QWidget* parent, QChar letter) {
    DialogFrame dialog(parent, "F_input10", QString(), FormBorder::borderless, DialogFrame::Opens::on_screen,
                       DialogFrame::OtherKeys::nothing);
    blue_form_look(&dialog);
    dialog.setFixedSize(twips(0, 0, 1620, 2190).size());
    auto* title = new QLabel(QStringLiteral("選擇指令"), &dialog);
    title->setObjectName(QStringLiteral("L_title"));
    title->setFont(ming_font(9, true));
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->setGeometry(twips(420, 120, 855, 255));
    auto* exit = new QPushButton(QStringLiteral("X"), &dialog);
    exit->setObjectName(QStringLiteral("C_exit"));
    exit->setStyleSheet(QStringLiteral("background: rgb(255,192,255);"));
    exit->setGeometry(twips(1320, 60, 255, 255));
    exit->setAutoDefault(false);
    exit->setFocusPolicy(Qt::NoFocus);
    auto* list = new PickerList(&dialog);
    list->setObjectName(QStringLiteral("List1"));
    list->setFont(ming_font(9));
    list->setGeometry(twips(180, 360, 1215, 1500));
    for (const KeywordEntry& e : keyword_entries(letter)) list->addItem(e.text);
    if (list->count() > 0) list->setCurrentRow(0);
    auto* hint = new QLabel(QStringLiteral("請按Enter選定"), &dialog);
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setFont(ming_font(9, true));
    hint->setStyleSheet(QStringLiteral("color: yellow;"));
    hint->setGeometry(twips(180, 1920, 1275, 195));
    QObject::connect(exit, &QPushButton::clicked, &dialog, [&] {
        list->choice.clear();
        dialog.reject();
    });
    list->setFocus();
    dialog.exec();
    return list->choice;
}

}  // namespace kavo
