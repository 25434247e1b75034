// Creates the demo installation under the data root ($KAVO_ROOT or ~/.local/share/kavo).
#include "app/installation.h"
#include "platform/virtual_drive.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates a new installation with sample bars."));
    parser.addHelpOption();
    QCommandLineOption root_option(QStringLiteral("root"), QStringLiteral("Data root (default $KAVO_ROOT)."),
                                   QStringLiteral("folder"));
    QCommandLineOption if_missing(QStringLiteral("if-missing"),
                                  QStringLiteral("Do nothing when an installation exists."));
    parser.addOption(root_option);
    parser.addOption(if_missing);
    parser.process(app);

    const QString root = parser.isSet(root_option) ? parser.value(root_option) : kavo::DriveMapper::default_root();
    if (kavo::installation_exists(root)) {
        if (parser.isSet(if_missing)) return 0;
        std::fprintf(stderr, "%s\n", qUtf8Printable(QStringLiteral("安裝資料已存在，不會覆寫：%1").arg(root)));
        return 1;
    }
    std::printf("%s\n", qUtf8Printable(QStringLiteral("建立安裝資料：%1").arg(root)));
    std::fflush(stdout);
    const kavo::Status done = kavo::create_installation(root, {});
    if (!done) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(done.error()));
        return 1;
    }
    std::printf("%s\n", qUtf8Printable(QStringLiteral("完成。")));
    return 0;
}
