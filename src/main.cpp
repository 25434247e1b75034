#include "app/ui/main_window.h"
#include "platform/install_config.h"
#include "platform/platform_notices.h"
#include "platform/virtual_drive.h"
#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[]) {
    kavo::filter_platform_notices();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("KAVO"));
    // A Ming face for the Traditional Chinese captions.
    app.setFont(kavo::program_font());
    // Before any window: every widget takes its locale when it is made, and the calendars name
    // their months and days in it.
    QLocale::setDefault(kavo::program_locale());
    // The standard buttons and dialogs in Traditional Chinese, as the messages are: 是 and 否.
    QTranslator standard_texts;
    if (standard_texts.load(kavo::program_locale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(&standard_texts);
    }

    kavo::MessageBoxNotifier notifier;
    const QString root = kavo::DriveMapper::default_root();
    const kavo::Result<kavo::InstallConfig> config = kavo::InstallConfig::load(root);
    if (!config) {
        notifier.message(config.error());
        return 1;
    }
    kavo::MainWindow window(root, *config, notifier);
    if (!window.load()) return 1;
    window.show_centred();
    return app.exec();
}
