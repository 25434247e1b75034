#include "app/ui/main_window.h"

#include <QApplication>
#include <QFont>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("kavo"));
    // A Ming face for the Traditional Chinese captions.
    QFont font(QStringLiteral("AR PL UMing TW"), 10);
    app.setFont(font);
    kavo::MainWindow window;
    window.show();
    return app.exec();
}
