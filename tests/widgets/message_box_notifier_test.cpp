// The boxes of MessageBoxNotifier: a message's box waits for its OK; a notice is the same box
// shown without waiting and without blocking any window, gone with its OK.
#include "widgets/message_box_notifier.h"

#include "support/dialog_host.h"
#include "support/qt_app.h"
#include "support/window_click.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

using kavo::MessageBoxNotifier;
using kavo::NoticeIcon;

namespace {

// message_with_icon() returns once its box is closed, so the checks run inside the queued answer
// while the box is still up, and accept() then lets the call return.
TEST(MessageBoxNotifier, ABoxHasNoIconUnlessItsMessageNamesOne) {
    struct Case {
        NoticeIcon icon;
        QMessageBox::Icon shown;
    };
    const Case cases[] = {{NoticeIcon::none, QMessageBox::NoIcon},
                          {NoticeIcon::information, QMessageBox::Information},
                          {NoticeIcon::exclamation, QMessageBox::Warning},
                          {NoticeIcon::critical, QMessageBox::Critical}};
    MessageBoxNotifier notifier;
    for (const Case& c : cases) {
        DialogHost host;
        host.answer([&](QMessageBox& box) {
            EXPECT_EQ(box.icon(), c.shown) << int(c.icon);
            EXPECT_EQ(box.text(), QStringLiteral("傳送失敗!!"));
            EXPECT_EQ(box.windowTitle(), QStringLiteral("注意"));
            box.accept();
        });
        notifier.message_with_icon(c.icon, QStringLiteral("傳送失敗!!"), QStringLiteral("注意"));
    }
    // message() is given no icon and must show none.
    DialogHost host;
    host.answer([](QMessageBox& box) {
        EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
        box.accept();
    });
    notifier.message(QStringLiteral("存檔完畢!!"));
}

// The boxes up, by their text.
QList<QMessageBox*> shown_boxes() {
    // Qt gives the top-level widgets in no set order, so the boxes are sorted by text to let a
    // test address them by index. A box with a parent is still a window and is found too; hidden
    // ones are passed over.
    QList<QMessageBox*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) out << box;
    }
    std::sort(out.begin(), out.end(), [](QMessageBox* a, QMessageBox* b) { return a->text() < b->text(); });
    return out;
}

TEST(MessageBoxNotice, TheBoxOfAMessageShownWithoutWaitingOrBlocking) {
    // Any modal box would fail the test through the host instead of waiting for an answer.
    DialogHost dialogs;
    QWidget other;
    auto* button = new QPushButton(QStringLiteral("按"), &other);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    other.show();

    // Each notifier is a temporary gone at the end of its statement, so the boxes have to live on
    // without it.
    MessageBoxNotifier().notice(NoticeIcon::critical, QStringLiteral("Error: 1: 連線被拒"));
    MessageBoxNotifier().notice(NoticeIcon::critical, QStringLiteral("Error: 2: 逾時"), QStringLiteral("錯誤"));
    const QList<QMessageBox*> boxes = shown_boxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0]->text(), QStringLiteral("Error: 1: 連線被拒"));
    EXPECT_EQ(boxes[0]->windowTitle(), QApplication::applicationName());
    EXPECT_EQ(boxes[1]->windowTitle(), QStringLiteral("錯誤"));
    for (QMessageBox* box : boxes) {
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box->windowModality(), Qt::NonModal);
        // With this attribute off, an open notice does not keep the application running after its
        // last main window closes.
        EXPECT_FALSE(box->testAttribute(Qt::WA_QuitOnClose));
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    window_click(*button);
    EXPECT_EQ(clicks, 1);

    // OK closes the box and it goes.
    QPointer<QMessageBox> first = boxes[0];
    first->button(QMessageBox::Ok)->click();
    // A deferred delete waits for the event loop, which does not run here; sending the posted
    // events carries it out now, and the QPointer turns null once the box is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    // This box never gets its OK, so the test deletes it; left up, it would be counted by a later
    // shown_boxes().
    delete boxes[1];
}

TEST(MessageBoxNotice, ClicksOfAWindowThatAModalBoxBlocksAreNotTaken) {
    // What window_click stands for: the modal box that a notice replaces takes the click away.
    QWidget other;
    auto* button = new QPushButton(QStringLiteral("按"), &other);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    other.show();
    QMessageBox modal(QMessageBox::Information, QStringLiteral("KAVO"), QStringLiteral("Error: 1: 連線被拒"));
    modal.setWindowModality(Qt::ApplicationModal);
    // show() returns at once, unlike exec(), so the test can click while the modal box is up.
    modal.show();
    window_click(*button);
    EXPECT_EQ(clicks, 0);
    // Hiding the box lifts the block, and the same click now counts.
    modal.hide();
    window_click(*button);
    EXPECT_EQ(clicks, 1);
}

TEST(MessageBoxNotice, WithoutAWindowOfItsOwnItStandsOverTheMainWindow) {
    QMainWindow main;
    main.show();
    MessageBoxNotifier().notice(NoticeIcon::critical, QStringLiteral("Error: 1: 連線被拒"));
    const QList<QMessageBox*> boxes = shown_boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->parentWidget(), &main);

    QWidget own;
    // The box belongs to the window given to the notifier, even though that window is not shown,
    // and is destroyed with it.
    MessageBoxNotifier(&own).notice(NoticeIcon::none, QStringLiteral("x"));
    EXPECT_EQ(own.findChildren<QMessageBox*>().size(), 1);
    delete boxes[0];
}

}  // namespace
