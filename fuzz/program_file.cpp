// A strategy program file as the main window and the back-test window load it: the container's
// lines and items, the author trailer, the rebuilt token lines, their line check and the
// decoding of every line for the bar loop.

#include "fuzz_support.h"

#include "common/code_page.h"
#include "platform/virtual_drive.h"
#include "strategy/program/line_check.h"
#include "strategy/program/program_file.h"
#include "strategy/runner/run_program.h"

namespace {

class QuietWindow : public kavo::ProgramWindow {
public:
    void show_program_title(const QString&) override {}
    void enable_message_buttons(bool) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const kavo::DriveMapper drives(kavo_fuzz::scratch());
    static const QString path = QStringLiteral("c:\\fuzz.rda");
    static const QString host = [] {
        QDir().mkpath(drives.drive_folder(u'c'));
        return *drives.host_path(path);
    }();
    static const kavo::CodePage big5 = kavo::CodePage::big5();
    kavo_fuzz::put_file(host, kavo_fuzz::bytes(data, size));

    kavo::StrategyProgram program;
    QuietWindow window;
    if (kavo::read_program_file(drives, path, big5, program, window)) {
        for (int i = 1; i <= program.line_count; ++i) {
            const kavo::Result<QStringList> tokens = kavo::split_tokens(program.line(i), i);
            if (tokens) (void)kavo::line_fault(*tokens, kavo::LineChecker::Runner, i);
        }
        (void)kavo::prepare_program(program, kavo::RuntimeKind::Main);
    }

    kavo::StrategyProgram backtest;
    int period = 0;
    if (kavo::read_backtest_program_file(drives, path, big5, backtest, period)) {
        (void)kavo::prepare_program(backtest, kavo::RuntimeKind::Backtest);
    }
    return 0;
}
