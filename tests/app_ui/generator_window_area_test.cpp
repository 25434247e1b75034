// The editor's 策略產生器 shows the one generator window: a second showing keeps it as it is, and
// after it was closed the next showing loads a new one.
#include "app/ui/editor_area.h"
#include "app/ui/main_window.h"
#include "chart/ui/chart_area.h"
#include "editor/ui/editor_window.h"
#include "generator/ui/generator_window.h"

#include "support/main_window_fixture.h"
#include "support/pump.h"
#include "support/qt_app.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

class GeneratorWindowAreaTest : public MainWindowFixture {};

TEST_F(GeneratorWindowAreaTest, EditorButtonShowsTheOneGeneratorWindow) {
    start_window();
    window->chart().tools().editor->click();
    kavo::EditorWindow* editor = window->editor_area().editor_window();
    ASSERT_NE(editor, nullptr);
    QPushButton* generator = editor->controls().C_multi3;
    ASSERT_TRUE(generator->isEnabled());
    generator->click();
    QPointer<kavo::GeneratorWindow> shown = window->editor_area().generator_window();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("策略產生器 - [未命名]"));
    // The installation's sounds are the window's list.
    EXPECT_TRUE(shown->model().sound_files().contains(QStringLiteral("ding.wav")));
    ASSERT_TRUE(shown->dialog_environment().sound_files);

    shown->controls().T_cmd->setText(QStringLiteral("d:\\orders.txt"));
    generator->click();
    EXPECT_EQ(window->editor_area().generator_window(), shown.data());
    EXPECT_EQ(shown->controls().T_cmd->text(), QStringLiteral("d:\\orders.txt"));

    shown->close();
    ASSERT_TRUE(pump_until([&] { return shown.isNull(); }));
    generator->click();
    kavo::GeneratorWindow* again = window->editor_area().generator_window();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->controls().T_cmd->text(), QStringLiteral("c:\\cmd.txt"));
}

}  // namespace
