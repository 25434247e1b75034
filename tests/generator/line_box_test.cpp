// The generator's one-line editor in its box: keys, buttons, 編輯 and 送出.
#include "generator/ui/generator_line_box.h"

#include "catalogue/palette_catalogue.h"
#include "strategy/program/function_codes.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/utf8.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <set>
#include <vector>

using namespace kavo;

namespace {

// The event goes straight to the widget, so the box needs neither the focus nor an active window.
// sendEvent returns after the event is handled, so the event can live on the stack.
void press_key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &down);
}

// Answers for the catalogue without opening a dialog. Xor is reported as absent, which is why the
// X key below must leave the line as it was.
struct GeneratorMembers : PaletteCatalogue {
    bool has_member(int code) const override { return code != fn::Xor; }
    // The token is the code padded to three digits with the preset appended: the keypad 7 asks for
    // code 25 with preset "7" and gives "0257".
    std::optional<Composed> ask(int code, const QString& preset) override {
        if (cancel) return std::nullopt;
        const QString token = QStringLiteral("%1").arg(code, 3, 10, QChar(u'0')) + preset;
        return Composed{token, QStringLiteral("t") + token};
    }
    bool cancel = false;
};

TEST(GeneratorLineBox, KeysButtonsEditAndSend) {
    QWidget window;
    GeneratorMembers catalogue;
    std::vector<QStringList> sent;
    bool keep = false;
    GeneratorLineBox::Parts parts;
    parts.catalogue = &catalogue;
    parts.pick_keyword = [](QChar letter) { return letter == u'E' ? u("ElseIf") : QString(); };
    // The tokens are recorded before the answer, so a refused line counts in sent too. keep is
    // captured by reference, which lets the test change the answer between sends.
    parts.send = [&](const QStringList& tokens, const QStringList&) {
        sent.push_back(tokens);
        return !keep;
    };
    GeneratorLineBox box(parts, &window);
    QWidget* p = box.box();
    EXPECT_EQ(box.layout().caret_x, 20);
    EXPECT_EQ(box.layout().caret_y, 30);

    press_key(p, Qt::Key_Return);  // an empty line sends nothing
    EXPECT_TRUE(sent.empty());
    press_key(p, Qt::Key_E);
    press_key(p, Qt::Key_7, Qt::KeypadModifier);
    press_key(p, Qt::Key_Asterisk, Qt::KeypadModifier);
    press_key(p, Qt::Key_X);  // a member that has not arrived
    press_key(p, Qt::Key_Q);  // no key of the line editor
    EXPECT_EQ(box.line().tokens(), (QStringList{u("018"), u("0257"), u("002")}));
    EXPECT_EQ(box.line().texts().first(), u("t018"));

    // Three tokens leave the caret at 4. Two steps left put it at 2, before the 7, so C_del takes
    // the 7 and C_bs then takes token 1, leaving the caret at 1.
    box.button("C_left")->click();
    box.button("C_left")->click();
    box.button("C_del")->click();  // the 7
    EXPECT_EQ(box.line().tokens(), (QStringList{u("018"), u("002")}));
    box.button("C_bs")->click();  // the ElseIf
    EXPECT_EQ(box.line().tokens(), QStringList{u("002")});
    EXPECT_EQ(box.line().cursor(), 1);

    // 編輯 (Up): asked again, the new token in the old one's place; cancelled, nothing changes.
    press_key(p, Qt::Key_Up);
    EXPECT_EQ(box.line().tokens(), QStringList{u("002")});
    // The caret stood at 1 before the token; inserting the replacement moved it to 2, and removing
    // the old token behind it did not move it back.
    EXPECT_EQ(box.line().cursor(), 2);
    catalogue.cancel = true;
    // The caret has to return before the token, since at 2 nothing would follow it to be asked
    // about.
    press_key(p, Qt::Key_Home);
    press_key(p, Qt::Key_F4);
    EXPECT_EQ(box.line().tokens(), QStringList{u("002")});
    catalogue.cancel = false;

    keep = true;  // the generator's check refused it: the line stays
    press_key(p, Qt::Key_Enter);
    EXPECT_EQ(box.line().count(), 1);
    keep = false;
    box.button("C_send")->click();
    // The refused Enter and the accepted C_send make two entries with the same tokens.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], QStringList{u("002")});
    EXPECT_EQ(box.line().count(), 0);
    EXPECT_EQ(box.line().cursor(), 1);

    press_key(p, Qt::Key_Space);
    box.button("C_cls")->click();
    EXPECT_EQ(box.line().count(), 0);
}

}  // namespace
