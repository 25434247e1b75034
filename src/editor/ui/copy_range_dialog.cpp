#include "editor/ui/copy_range_dialog.h"

#include "common/basic_number.h"
#include "widgets/dialog_frame.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kavo {

std::optional<CopyRange> ask_copy_range(QWidget* parent, const QString& preset, Notifier& notifier) {
    // No close box and no key cancels: only 取消 does.
    DialogFrame dialog(parent, "F_input40", QString(), FormBorder::borderless, DialogFrame::Opens::on_screen,
                       DialogFrame::OtherKeys::nothing);
    blue_form_look(&dialog);
    dialog.setStyleSheet(QStringLiteral("QDialog { background: rgb(0,0,192); }"));
    dialog.setFixedSize(twips(0, 0, 2580, 1770).size());
    auto label = [&](const QString& text, const char* name, const QRect& place, const char* colour, bool bold) {
        auto* l = new QLabel(text, &dialog);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(ming_font(9, bold));
        l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
        l->setGeometry(place);
        return l;
    };
    label(QStringLiteral("複製列"), "L_title", twips(180, 180, 2235, 255), "yellow", true)->setAlignment(Qt::AlignCenter);
    label(QStringLiteral("行號"), "Label1", twips(240, 600, 495, 195), "white", false);
    label(QStringLiteral("~"), "Label2", twips(1380, 540, 195, 195), "white", false);
    auto box = [&](const char* name, const QRect& place) {
        auto* b = new QLineEdit(preset, &dialog);
        b->setObjectName(QString::fromLatin1(name));
        b->setAlignment(Qt::AlignCenter);
        b->setGeometry(place);
        return b;
    };
    QLineEdit* first = box("Text1", twips(720, 540, 555, 270));
    QLineEdit* last = box("Text2", twips(1560, 540, 555, 270));
    auto* cut = new QCheckBox(QStringLiteral("剪下"), &dialog);
    cut->setObjectName(QStringLiteral("Chk_cut"));
    cut->setStyleSheet(QStringLiteral("QCheckBox { color: white; }"));
    cut->setGeometry(twips(900, 960, 735, 195));
    auto button = [&](const QString& text, const char* name, const QRect& place, const char* colour) {
        auto* b = new QPushButton(text, &dialog);
        b->setObjectName(QString::fromLatin1(name));
        b->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(colour)));
        b->setGeometry(place);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* ok = button(QStringLiteral("確定"), "C_ok", twips(420, 1320, 735, 255), "rgb(192,255,192)");
    QPushButton* cancel = button(QStringLiteral("取消"), "C_cancle", twips(1320, 1320, 735, 255), "rgb(255,192,255)");

    std::optional<CopyRange> answer;
    dialog.set_ok(ok, [&] {
        if (!reads_as_number(first->text()) || !reads_as_number(last->text())) {
            notifier.message(QString::fromUtf16(kLineNumberMessage));
            return;
        }
        answer = CopyRange{first->text(), last->text(), cut->isChecked()};
        dialog.accept();
    });
    dialog.set_cancel(cancel);
    dialog.enter_confirms(first);
    first->setFocus();
    first->selectAll();
    dialog.exec();
    return answer;
}

}  // namespace kavo
