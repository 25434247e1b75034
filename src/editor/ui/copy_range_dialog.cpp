/*
 * Shows a small modal form that asks for a first and last line and whether to cut them. Both boxes
 * start with the same preset. The confirm button checks that both entries read as numbers, stores
 * them as typed and closes the form; the calling function then reads the stored answer. Order and
 * range of the two numbers are left to the caller.
 */
#include "editor/ui/copy_range_dialog.h"

#include "common/basic_number.h"
#include "widgets/form_look.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kavo {

// No close box and no key cancels: only 取消 does.
CopyRangeWindow::CopyRangeWindow(QWidget* parent, const QString& preset, Notifier& notifier)
    : DialogFrame(parent, "F_input40", QString(), FormBorder::borderless, DialogFrame::Opens::on_screen,
                  DialogFrame::OtherKeys::nothing),
      notifier_(notifier) {
    blue_form_look(this);
    // The QDialog selector keeps this background off the labels, boxes and buttons, which would
    // otherwise inherit it.
    setStyleSheet(QStringLiteral("QDialog { background: rgb(0,0,192); }"));
    setFixedSize(twips(0, 0, 2580, 1770).size());
    auto label = [this](const QString& text, const char* name, const QRect& place, const char* colour, bool bold) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(ming_font(9, bold));
        l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
        l->setGeometry(place);
        return l;
    };
    c_.L_title = label(QStringLiteral("複製列"), "L_title", twips(180, 180, 2235, 255), "yellow", true);
    c_.L_title->setAlignment(Qt::AlignCenter);
    c_.Label1 = label(QStringLiteral("行號"), "Label1", twips(240, 600, 495, 195), "white", false);
    c_.Label2 = label(QStringLiteral("~"), "Label2", twips(1380, 540, 195, 195), "white", false);
    // Fills each box with the preset, so confirming at once names just that one line.
    auto box = [&](const char* name, const QRect& place) {
        auto* b = new QLineEdit(preset, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAlignment(Qt::AlignCenter);
        b->setGeometry(place);
        return b;
    };
    QLineEdit* first = c_.Text1 = box("Text1", twips(720, 540, 555, 270));
    QLineEdit* last = c_.Text2 = box("Text2", twips(1560, 540, 555, 270));
    auto* cut = c_.Chk_cut = new QCheckBox(QStringLiteral("剪下"), this);
    cut->setObjectName(QStringLiteral("Chk_cut"));
    cut->setStyleSheet(QStringLiteral("QCheckBox { color: white; }"));
    cut->setGeometry(twips(900, 960, 735, 195));
    auto button = [this](const QString& text, const char* name, const QRect& place, const char* colour) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(colour)));
        b->setGeometry(place);
        // In a dialog Qt makes push buttons auto-default, so Enter could press one of them; this
        // turns that off.
        b->setAutoDefault(false);
        return b;
    };
    c_.C_ok = button(QStringLiteral("確定"), "C_ok", twips(420, 1320, 735, 255), "rgb(192,255,192)");
    c_.C_cancle = button(QStringLiteral("取消"), "C_cancle", twips(1320, 1320, 735, 255), "rgb(255,192,255)");

    // The widgets are captured as pointers by value, because the local variables are gone when the
    // button is pressed. The widgets themselves are children of the form and live as long as it
    // does.
    set_ok(c_.C_ok, [this, first, last, cut] {
        // One entry that is not a number is enough to refuse. The form then stays open with both
        // entries as typed, and no answer is stored.
        if (!reads_as_number(first->text()) || !reads_as_number(last->text())) {
            notifier_.message(QString::fromUtf16(kLineNumberMessage));
            return;
        }
        // The answer has to be stored before accept() ends the dialog's loop, as the caller reads
        // it right after.
        answer_ = CopyRange{first->text(), last->text(), cut->isChecked()};
        accept();
    });
    set_cancel(c_.C_cancle);
    enter_confirms(first);
    first->setFocus();
    // With the preset selected, the first digit typed replaces it.
    first->selectAll();
}

// The result of exec() is not needed, since the stored answer alone tells what was confirmed. It
// is returned before the form, a local object, is destroyed.
std::optional<CopyRange> ask_copy_range(QWidget* parent, const QString& preset, Notifier& notifier) {
    CopyRangeWindow dialog(parent, preset, notifier);
    dialog.exec();
    return dialog.answer();
}

}  // namespace kavo
