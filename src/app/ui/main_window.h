#pragma once

#include <QMainWindow>

namespace kavo {

inline constexpr const char16_t* kMainWindowTitle = u"KAVO程式交易策略平台 v8.5c";

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace kavo
