/*
 * Opens the strategy editor and the generator window, building one when there is none and
 * otherwise bringing it to the front. The editor can lead to the generator and to the back-test
 * window, and the back-test window leads back here through the show_editor hook set in the
 * constructor. Both windows get their sounds and import file from dialog_environment and share the
 * context's file flags and dialog exchange.
 */
#include "app/ui/editor_area.h"

#include "app/ui/backtest_area.h"
#include "app/ui/wav_player.h"
#include "chart/ui/chart_area.h"
#include "editor/ui/editor_window.h"

#include <QPushButton>

namespace kavo {

EditorArea::EditorArea(MainContext& context, ChartArea& chart, QWidget& window, BacktestArea& backtest)
    : context_(context), window_(window), backtest_(backtest) {
    QPushButton* editor = chart.tools().editor;
    editor->setEnabled(true);
    connect(editor, &QPushButton::clicked, this, &EditorArea::open_editor);
    backtest_.show_editor = [this] { open_editor(); };
}

// The hook captures this object, so it is emptied before the object goes; the back-test area must
// therefore still be alive here.
EditorArea::~EditorArea() { backtest_.show_editor = nullptr; }

DialogEnvironment EditorArea::dialog_environment() {
    const QString base = context_.state.base_folder;
    // One player serves both windows. It is made before the play_sound callback is handed out, as
    // that callback uses it without a test.
    if (!wav_) wav_ = std::make_unique<WavPlayer>(context_.drives, base);
    DialogEnvironment environment;
    // The folder is listed anew at each call, so files added later are found; a failed listing
    // gives an empty list.
    environment.sound_files = [this, base] {
        const auto names = context_.drives.list_files(base + QStringLiteral("\\wav"));
        return names ? *names : QStringList{};
    };
    environment.play_sound = [this](const QString& name) { wav_->play(name); };
    // Unlike the sound list, this path is worked out once, when the window is built, and a failure
    // leaves it empty.
    const Result<QString> sources = context_.drives.host_path(base + QStringLiteral("\\import.inf"));
    environment.import_file = sources ? *sources : QString();
    environment.code_page = context_.code_page();
    return environment;
}

void EditorArea::open_editor() {
    if (!editor_window_) {
        EditorWindowSetup setup;
        setup.drives = &context_.drives;
        setup.code_page = context_.code_page();
        setup.base_folder = context_.state.base_folder;
        setup.flags = &context_.file_flags;
        setup.author_identity = context_.config.member_code;
        setup.exchange = &context_.state.dialog_exchange;
        setup.dialog_environment = dialog_environment();
        setup.show_main = [this] {
            window_.show();
            window_.raise();
            window_.activateWindow();
        };
        setup.show_backtest = [this] { backtest_.open_backtest_window(); };
        setup.show_generator = [this] { open_generator(); };
        // Its own top-level window: the main window owns it and it closes with it.
        editor_window_ = new EditorWindow(std::move(setup), &window_);
        editor_window_->setWindowFlag(Qt::Window);
    }
    editor_window_->bring_to_front();
}

void EditorArea::open_generator() {
    if (!generator_window_) {
        GeneratorWindowSetup setup;
        setup.drives = &context_.drives;
        setup.code_page = context_.code_page();
        setup.base_folder = context_.state.base_folder;
        setup.author_identity = context_.config.member_code;
        setup.flags = &context_.file_flags;
        // The same exchange object that the editor window gets, so both windows work on one shared
        // state.
        setup.exchange = &context_.state.dialog_exchange;
        setup.dialog_environment = dialog_environment();
        // Closing it deletes it; the next 策略產生器 loads a new one.
        generator_window_ = new GeneratorWindow(std::move(setup), &window_);
        generator_window_->setWindowFlag(Qt::Window);
    }
    generator_window_->bring_to_front();
}

}  // namespace kavo
