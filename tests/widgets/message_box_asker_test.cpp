#include "widgets/message_box_asker.h"

#include "qt_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <functional>

using kavo::Asker;
using kavo::MessageBoxAsker;

namespace {

// Answers the question box once it is up, after noting what it shows.
struct Answering {
    explicit Answering(std::function<void(QMessageBox&)> answer) {
        QObject::connect(&timer, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            timer.stop();
            caption = box->windowTitle();
            for (QAbstractButton* b : box->buttons()) texts << b->text();
            answer(*box);
        });
        timer.start(10);
    }
    QTimer timer;
    QString caption;
    QStringList texts;
};

QAbstractButton* button(QMessageBox& box, const char* text) {
    for (QAbstractButton* b : box.buttons())
        if (b->text() == QString::fromUtf8(text)) return b;
    return nullptr;
}

std::function<void(QMessageBox&)> click(const char* text) {
    return [text](QMessageBox& box) {
        QAbstractButton* b = button(box, text);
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
    const Case cases[] = {{click("是"), true}, {click("否"), false}, {escape, false}, {enter, true}};
    for (const Case& c : cases) {
        Answering answering(c.answer);
        EXPECT_EQ(MessageBoxAsker().ask_yes_no(QStringLiteral("確定?"), QStringLiteral("注意")), c.yes);
        EXPECT_EQ(answering.caption, QStringLiteral("注意"));
        answering.texts.sort();
        QStringList expected{QStringLiteral("是"), QStringLiteral("否")};
        expected.sort();
        EXPECT_EQ(answering.texts, expected);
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
        Answering answering(c.answer);
        EXPECT_EQ(MessageBoxAsker().ask_yes_no_cancel(QStringLiteral("重新下載?")), c.expected);
        // No caption: the program's name.
        EXPECT_EQ(answering.caption, QStringLiteral("KAVO"));
        EXPECT_EQ(answering.texts.size(), 3);
    }
}

}  // namespace
