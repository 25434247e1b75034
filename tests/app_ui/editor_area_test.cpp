// 編輯 on the toolbar and 切換至策略編輯器 of the back-test window open the one editor window.
#include "app/ui/backtest_area.h"
#include "app/ui/editor_area.h"
#include "app/ui/main_window.h"
#include "backtest/ui/backtest_window.h"
#include "chart/ui/chart_area.h"
#include "editor/ui/editor_window.h"

#include "support/main_window_fixture.h"
#include "support/qt_app.h"

#include <QPushButton>

namespace {

class EditorAreaTest : public MainWindowFixture {};

TEST_F(EditorAreaTest, ToolbarAndBacktestWindowOpenTheOneEditor) {
    start_window();
    QPushButton* editor = window->chart().tools().editor;
    ASSERT_TRUE(editor->isEnabled());
    editor->click();
    kavo::EditorWindow* opened = window->editor_area().editor_window();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->windowTitle(), QStringLiteral("策略編輯器"));
    // Its dialogs offer the installation's sounds and DDE sources.
    const kavo::DialogEnvironment& environment = opened->dialog_environment();
    ASSERT_TRUE(environment.sound_files);
    EXPECT_TRUE(environment.sound_files().contains(QStringLiteral("ding.wav"))) << environment.sound_files().join(u' ').toStdString();
    EXPECT_TRUE(environment.import_file.endsWith(QStringLiteral("import.inf"))) << environment.import_file.toStdString();
    opened->close();
    editor->click();
    EXPECT_EQ(window->editor_area().editor_window(), opened);
    EXPECT_TRUE(opened->isVisible());

    opened->close();
    window->backtest_area().open_backtest_window();
    QPushButton* from_backtest = window->backtest_area().backtest_window()->controls().editor;
    ASSERT_TRUE(from_backtest->isEnabled());
    from_backtest->click();
    EXPECT_TRUE(opened->isVisible());
    // The editor's own switch brings the back-test window back.
    opened->controls().C_perform->click();
    EXPECT_TRUE(from_backtest->window()->isVisible());
}

}  // namespace
