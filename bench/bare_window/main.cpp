// The floor of any start of a Qt program here: the program's Qt modules, its face, locale and
// standard texts, and a window of the main window's size with a line of the face's text, mapped.
// No installation, no data base, no bars. The start-up benchmark maps it beside the program.

#include "widgets/form_look.h"

#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMediaDevices>
#include <QNetworkAccessManager>
#include <QPrintDialog>
#include <QTranslator>

// A symbol of each module the program links, so that the loader loads them as it does the
// program's; none of them is started, as the program starts none before its window shows.
const void* volatile kModules[] = {&QNetworkAccessManager::staticMetaObject, &QMediaDevices::staticMetaObject,
                                   &QPrintDialog::staticMetaObject};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setFont(kavo::program_font());
    QLocale::setDefault(kavo::program_locale());
    QTranslator standard_texts;
    if (standard_texts.load(kavo::program_locale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(&standard_texts);
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.setCentralWidget(new QLabel(QStringLiteral("程式交易策略平台 台指期 5分鐘線"), &window));
    window.resize(1280, 713);
    window.show();
    return app.exec();
}
