// Creates the demo installation under the data root ($KAVO_ROOT or ~/.local/share/kavo), its
// server hosts on the port base ($KAVO_DEMO_PORT or 18081), and tells an installation's port base.
#include "install/installation.h"
#include "platform/virtual_drive.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

// Returns the exit code 1 so that a caller can report the error and leave main in one statement.
int fail_with(const QString& text) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates a new installation with sample bars."));
    parser.addHelpOption();
    QCommandLineOption root_option(QStringLiteral("root"), QStringLiteral("Data root (default $KAVO_ROOT)."),
                                   QStringLiteral("folder"));
    QCommandLineOption if_missing(QStringLiteral("if-missing"),
                                  QStringLiteral("Do nothing when an installation exists."));
    // With P = 18081 the server hosts use 18081 and 18082, the data site 18083 and the SMS gateway
    // 18084.
    QCommandLineOption port_option(
        QStringLiteral("port-base"),
        QStringLiteral("First of the demo quote server's ports on 127.0.0.1 that a new installation talks to: the "
                       "server hosts on P and P+1, the data site on P+2, the SMS gateway on P+3 (default "
                       "$KAVO_DEMO_PORT, else %1).")
            .arg(kavo::kDefaultDemoPort),
        QStringLiteral("P"));
    QCommandLineOption print_port(QStringLiteral("print-port-base"),
                                  QStringLiteral("Print the port base of the existing installation's server hosts."));
    parser.addOption(root_option);
    parser.addOption(if_missing);
    parser.addOption(port_option);
    parser.addOption(print_port);
    // On --help or an unknown option this call prints its text and ends the process itself.
    parser.process(app);

    const QString root = parser.isSet(root_option) ? parser.value(root_option) : kavo::DriveMapper::default_root();
    // Handled before the port options are read, so a bad KAVO_DEMO_PORT can't stop the query. On
    // success stdout carries just the number, which a script can capture; errors go to stderr.
    if (parser.isSet(print_port)) {
        const kavo::Result<int> port = kavo::installation_demo_port(root);
        if (!port) return fail_with(port.error());
        std::printf("%d\n", *port);
        return 0;
    }
    // The option wins over the environment, and an empty KAVO_DEMO_PORT counts as unset. An empty
    // option value still counts as set and goes to the check below.
    const QString port_text = parser.isSet(port_option) ? parser.value(port_option)
                              : qEnvironmentVariableIsEmpty("KAVO_DEMO_PORT")
                                  ? QString::number(kavo::kDefaultDemoPort)
                                  : qEnvironmentVariable("KAVO_DEMO_PORT");
    // The port is checked before the installation is looked for, so an invalid one fails even when
    // --if-missing would otherwise end with 0.
    const kavo::Result<int> port = kavo::demo_port_base(port_text);
    if (!port) return fail_with(port.error());
    if (kavo::installation_exists(root)) {
        if (parser.isSet(if_missing)) return 0;
        return fail_with(QStringLiteral("安裝資料已存在，不會覆寫：%1").arg(root));
    }
    std::printf("%s\n", qUtf8Printable(QStringLiteral("建立安裝資料：%1").arg(root)));
    // Stdout may be buffered when it is not a terminal; flushing shows the message before the
    // creation starts and keeps it ahead of any error on stderr.
    std::fflush(stdout);
    kavo::InstallationOptions options;
    options.demo_port = *port;
    const kavo::Status done = kavo::create_installation(root, options);
    if (!done) return fail_with(done.error());
    std::printf("%s\n", qUtf8Printable(QStringLiteral("完成。")));
    return 0;
}
