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

EditorArea::~EditorArea() { backtest_.show_editor = nullptr; }

void EditorArea::open_editor() {
    if (!editor_window_) {
        EditorWindowSetup setup;
        setup.drives = &context_.drives;
        setup.code_page = context_.code_page();
        setup.base_folder = context_.state.base_folder;
        setup.flags = &context_.file_flags;
        setup.author_identity = context_.config.member_code;
        setup.exchange = &context_.state.dialog_exchange;
        const QString base = context_.state.base_folder;
        wav_ = std::make_unique<WavPlayer>(context_.drives, base);
        setup.dialog_environment.sound_files = [this, base] {
            const auto names = context_.drives.list_files(base + QStringLiteral("\\wav"));
            return names ? *names : QStringList{};
        };
        setup.dialog_environment.play_sound = [this](const QString& name) { wav_->play(name); };
        const Result<QString> sources = context_.drives.host_path(base + QStringLiteral("\\import.inf"));
        setup.dialog_environment.import_file = sources ? *sources : QString();
        setup.dialog_environment.code_page = context_.code_page();
        setup.show_main = [this] {
            window_.show();
            window_.raise();
            window_.activateWindow();
        };
        setup.show_backtest = [this] { backtest_.open_backtest_window(); };
        // Its own top-level window: the main window owns it and it closes with it.
        editor_window_ = new EditorWindow(std::move(setup), &window_);
        editor_window_->setWindowFlag(Qt::Window);
    }
    editor_window_->bring_to_front();
}

}  // namespace kavo
