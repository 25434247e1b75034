#include "app/ui/main_window.h"

namespace kavo {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("F_main"));
    setWindowTitle(QString::fromUtf16(kMainWindowTitle));
    resize(1024, 720);
    setStyleSheet(QStringLiteral("QMainWindow { background: black; }"));
}

}  // namespace kavo
