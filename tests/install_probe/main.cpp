// Runs a setup into the data root given first and kills itself when the step named second begins,
// as a setup that is killed or loses its power there.
#include "install/installation.h"

#include <QCoreApplication>
#include <QDate>
#include <csignal>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString step = QString::fromUtf8(argv[2]);
    kavo::InstallationOptions options;
    options.bars.count = 120;
    options.bars.last_day = QDate(2026, 3, 13);
    options.password_iterations = 1;  // the steps, not the hash, are under test
    options.progress = [&](const QString& what) {
        if (what == step) ::kill(::getpid(), SIGKILL);
    };
    return kavo::create_installation(root, options).ok() ? 0 : 1;
}
