#include "widgets/message_box_notifier.h"

#include "support/dialog_host.h"
#include "support/qt_app.h"

#include <QMessageBox>

using kavo::MessageBoxNotifier;
using kavo::NoticeIcon;

namespace {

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
    DialogHost host;
    host.answer([](QMessageBox& box) {
        EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
        box.accept();
    });
    notifier.message(QStringLiteral("存檔完畢!!"));
}

}  // namespace
