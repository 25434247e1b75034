#pragma once
// 編輯: the strategy editor, one window made at the first 編輯 (or the back-test window's 切換至策略
// 編輯器) and kept while the main window lives, so that the program in it survives its closing.
// Its 策略產生器 shows the one generator window, made afresh after it was closed.

#include "app/main_context.h"
#include "editor/ui/editor_window.h"
#include "generator/ui/generator_window.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

namespace kavo {

class BacktestArea;
class ChartArea;
class WavPlayer;

class EditorArea : public QObject {
public:
    EditorArea(MainContext& context, ChartArea& chart, QWidget& window, BacktestArea& backtest);
    ~EditorArea() override;

    void open_editor();
    EditorWindow* editor_window() { return editor_window_; }
    void open_generator();
    GeneratorWindow* generator_window() { return generator_window_; }

private:
    MainContext& context_;
    QWidget& window_;
    BacktestArea& backtest_;
    DialogEnvironment dialog_environment();

    QPointer<EditorWindow> editor_window_;
    QPointer<GeneratorWindow> generator_window_;
    std::unique_ptr<WavPlayer> wav_;  // the 測試 buttons of the dialogs that choose a sound
};

}  // namespace kavo
