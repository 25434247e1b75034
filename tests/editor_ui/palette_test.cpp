// The palette of the editor with its own catalogue: every button reaches a member.
#include "editor/ui/editor_window.h"

#include "dialogs/dialog_exchange.h"
#include "strategy/program/function_codes.h"
#include "support/qt_app.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kavo;

namespace {

TEST(EditorPaletteTest, EveryButtonIsEnabled) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("c/mirvap")));
    DriveMapper drives(dir.path());
    RecordingNotifier notifier;
    DialogExchange exchange;
    EditorWindowSetup setup;
    setup.drives = &drives;
    setup.base_folder = u("c:\\mirvap");
    setup.notifier = &notifier;
    setup.exchange = &exchange;
    EditorWindow window(setup);
    int buttons = 0;
    for (int code = 0; code < kFunctionCodeCount; ++code) {
        QPushButton* b = window.palette_button(code);
        if (!b) continue;
        ++buttons;
        EXPECT_TRUE(b->isEnabled()) << code << " " << b->text().toStdString();
    }
    EXPECT_GT(buttons, 200);
}

}  // namespace
