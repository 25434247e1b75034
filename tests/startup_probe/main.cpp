// Runs stage one of start-up as a separate copy of the program would, prints the outcome and
// then holds its slot until killed or until its standard input closes.
#include "app/startup.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

class StderrNotifier : public kavo::Notifier {
public:
    void message(const QString& text, const QString&) override {
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
        std::fflush(stderr);
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString root = kavo::DriveMapper::default_root();
    auto config = kavo::InstallConfig::load(root);
    if (!config) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(config.error()));
        return 3;
    }
    kavo::DriveMapper drives(root);
    kavo::InstanceLocks locks(root);
    StderrNotifier notifier;
    kavo::StartupStageOne stage(drives, *config, locks, notifier, QDate::currentDate());
    kavo::MainState state;
    const auto outcome = stage.run(state);
    if (outcome != kavo::StartupStageOne::Outcome::Started) return outcome == kavo::StartupStageOne::Outcome::TooManyCopies ? 2 : 1;
    std::printf("instance %s\n", qUtf8Printable(state.instance_no));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
