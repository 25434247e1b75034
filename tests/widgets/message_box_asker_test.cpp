/*
 * Puts questions through MessageBoxAsker and checks the answer that comes back, the caption and
 * the buttons of the box it shows. Each case queues one answer with a DialogHost before asking,
 * since the question call returns only once the box is closed. The helpers below build those
 * answers: they press a button by its text or send a key, and noting() can be wrapped around one
 * to record the button texts first.
 */
#include "widgets/message_box_asker.h"

#include "support/qt_app.h"
#include "support/dialog_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <functional>

using kavo::Asker;
using kavo::MessageBoxAsker;

namespace {

// Answers the question box through the host after noting its buttons.
std::function<void(QMessageBox&)> noting(QStringList& texts, std::function<void(QMessageBox&)> answer) {
    // The answer is copied but the list is captured by reference, so it has to outlive the box.
    return [&texts, answer](QMessageBox& box) {
        for (QAbstractButton* b : box.buttons()) texts << b->text();
        answer(box);
    };
}

QAbstractButton* button(QMessageBox& box, const char* text) {
    // The text must match exactly; nullptr tells the caller that no such button exists.
    for (QAbstractButton* b : box.buttons())
        if (b->text() == QString::fromUtf8(text)) return b;
    return nullptr;
}

std::function<void(QMessageBox&)> click(const char* text) {
    return [text](QMessageBox& box) {
        QAbstractButton* b = button(box, text);
        // ASSERT_TRUE returns from this lambda on failure, which keeps the click below off a null
        // pointer.
        ASSERT_TRUE(b) << text;
        b->click();
    };
}

void escape(QMessageBox& box) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &key);
}

void enter(QMessageBox& box) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &key);
}

TEST(MessageBoxAsker, YesOrNoInChinese) {
    struct Case {
        std::function<void(QMessageBox&)> answer;
        bool yes;
    };
    // Escape counts as no and Return as yes, so yes has to be the default button.
    const Case cases[] = {{click("是"), true}, {click("否"), false}, {escape, false}, {enter, true}};
    for (const Case& c : cases) {
        DialogHost dialogs;
        QStringList texts;
        dialogs.answer(noting(texts, c.answer));
        EXPECT_EQ(MessageBoxAsker().ask_yes_no(QStringLiteral("確定?"), QStringLiteral("注意")), c.yes);
        EXPECT_EQ(dialogs.titles(), QStringList{QStringLiteral("注意")});
        // The order of the buttons depends on the platform's layout, so both lists are sorted
        // before they are compared.
        texts.sort();
        QStringList expected{QStringLiteral("是"), QStringLiteral("否")};
        expected.sort();
        EXPECT_EQ(texts, expected);
    }
}

TEST(MessageBoxAsker, YesNoOrCancelInChinese) {
    struct Case {
        std::function<void(QMessageBox&)> answer;
        Asker::Answer expected;
    };
    const Case cases[] = {{click("是"), Asker::Answer::yes},
                          {click("否"), Asker::Answer::no},
                          {click("取消"), Asker::Answer::cancel},
                          {escape, Asker::Answer::cancel}};
    QCoreApplication::setApplicationName(QStringLiteral("KAVO"));
    for (const Case& c : cases) {
        DialogHost dialogs;
        QStringList texts;
        dialogs.answer(noting(texts, c.answer));
        EXPECT_EQ(MessageBoxAsker().ask_yes_no_cancel(QStringLiteral("重新下載?")), c.expected);
        // No caption: the program's name.
        EXPECT_EQ(dialogs.titles(), QStringList{QStringLiteral("KAVO")});
        EXPECT_EQ(texts.size(), 3);
    }
}

TEST(MessageBoxAsker, AQuestionWithoutIconIsTheSameQuestionWithoutIt) {
    // Both calls get the same text and caption; just the icon may differ.
    for (const bool with_icon : {true, false}) {
        DialogHost dialogs;
        dialogs.answer([&](QMessageBox& box) {
            EXPECT_EQ(box.icon(), with_icon ? QMessageBox::Question : QMessageBox::NoIcon);
            EXPECT_EQ(box.text(), QStringLiteral("是否刪除此行?"));
            button(box, "是")->click();
        });
        MessageBoxAsker asker;
        const QString text = QStringLiteral("是否刪除此行?");
        EXPECT_TRUE(with_icon ? asker.ask_yes_no(text, QStringLiteral("注意")) : asker.ask_yes_no_without_icon(text, QStringLiteral("注意")));
        EXPECT_EQ(dialogs.titles(), QStringList{QStringLiteral("注意")});
    }
}

}  // namespace
