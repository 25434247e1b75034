#pragma once

#include "app/startup.h"

#include <QMainWindow>

class QLabel;

namespace kavo {

inline constexpr const char16_t* kMainWindowTitle = u"KAVO程式交易策略平台 v8.5c";

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(const QString& data_root, const InstallConfig& config, Notifier& notifier, QWidget* parent = nullptr);

    // Stage one of start-up, before the window is shown; false when the program must end.
    bool load();
    const MainState& state() const { return state_; }

private:
    DriveMapper drives_;
    const InstallConfig& config_;
    Notifier& notifier_;
    InstanceLocks locks_;
    MainState state_;
    QLabel* starting_label_ = nullptr;
};

}  // namespace kavo
