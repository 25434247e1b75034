// The action statements: chart marks and bar colours, sounds, other programs, files, keystrokes,
// waits, single-bar counters and array cells.

#include "strategy/runner/strategy_runner.h"

#include "common/basic_number.h"
#include "platform/durable_file.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/token_payload.h"
#include "strategy/runner/cell_statements.h"
#include "strategy/runner/statement_arguments.h"
#include "strategy/runtime/run_error.h"


namespace kavo {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kLongestDelay = 65535;

// The payload's first `width` characters.
QString payload_text(const QString& token, int width = -1) { return token.mid(kCodeLength, width); }

}  // namespace

bool StrategyRunner::exec_action(const RunLine& line, int last_bar) {
    const QString& token = line.tokens[0];
    VariableStore& vars = runtime.variables;
    auto failed = [&](const Error& e) {
        error_ = e;
        return false;
    };
    auto refused = [&](const QString& what) {
        return failed(run_error(RunFault::InvalidArgument, what));
    };
    StatementSplit arg(runtime);
    auto split = [&](const QString& text) {
        const Status done = arg.split(text);
        return done ? true : failed(done.failure());
    };
    // A Windows-form path of a virtual drive, on the host.
    auto host_path = [&](const QString& path) -> Result<QString> {
        if (!drives) return kavo::fail(QStringLiteral("no virtual drives for \"%1\"").arg(path));
        return drives->host_path(path);
    };

    if (is_file_or_cell_statement(line.code)) {
        StatementPlace place{runtime, flow_, drives, code_page, current_bar_date, current_bar_time};
        return file_or_cell_statement(line, place, error_);
    }
    switch (line.code) {
        case fn::Show: {
            const QString position = token.size() > 3 ? token.mid(3, 1) : QStringLiteral("U");
            const QString mark = token.size() > 4 ? token.mid(4, 1) : QStringLiteral("◎");
            const QString colour_text = token.mid(5, 10);
            int32_t colour = int32_t(kWhite);
            if (!colour_text.isEmpty()) {
                auto c = whole_number(colour_text, "a mark colour");
                if (!c) return failed(c.failure());
                colour = *c;
            }
            auto logged = runtime.action_log.append(run_bar, QStringLiteral("1/%1/%2/%3").arg(colour).arg(position, mark));
            if (!logged) return failed(logged.failure());
            return true;
        }
        case fn::PlaySound: {
            if (run_bar != last_bar) return true;
            if (token.endsWith(u'單')) {
                if (runtime.once_sound_bar == run_bar) return true;
                host_->play_wav(token.mid(kCodeLength, token.size() - kCodeLength - 1));
                runtime.once_sound_bar = run_bar;
            } else {
                host_->play_wav(payload_text(token, 80));
            }
            return true;
        }
        case fn::Shell: {
            const QString command = payload_text(token, 80);
            if (auto started = host_->start_program(command); !started)
                return refused(QStringLiteral("\"%1\" cannot be started: ").arg(command) + started.error());
            return true;
        }
        case fn::HotKey: {
            if (!split(payload_text(token, 200))) return false;
            const QString modifier = arg(1);
            const QString prefix = modifier == u"CTRL" ? QStringLiteral("^")
                                 : modifier == u"Shift" ? QStringLiteral("+")
                                 : modifier == u"Alt" ? QStringLiteral("%")
                                                      : QString();
            // A missing keystroke facility is the machine's, not the program's: the run goes on.
            if (auto sent = host_->send_keys(prefix + arg(3)); !sent)
                host_->debug_note(QStringLiteral("輸出熱鍵 %1 未送出：").arg(prefix + arg(3)) + sent.error());
            return true;
        }
        case fn::Delay: {
            const QString text = payload_text(token, 7);
            auto variable = variable_argument(vars, text);
            if (!variable) return failed(variable.failure());
            double ms = 0;
            if (*variable) ms = double(**variable);
            else if (const auto number = read_number(text)) ms = *number;
            const auto whole = to_int32(ms);
            if (!whole) return failed(run_error(RunFault::Overflow, QStringLiteral("a delay beyond 32 bits: ") + text));
            if (*whole < 1) return true;
            if (*whole > kLongestDelay)
                return failed(run_error(RunFault::InvalidArgument, QStringLiteral("a delay of %1 ms, above %2").arg(*whole).arg(kLongestDelay)));
            host_->delay(*whole);
            return true;
        }
        case fn::BarColour: {
            if (!split(payload_text(token, 200))) return false;
            for (int k : {1, 3, 4}) {
                if (auto c = whole_number(arg(k), "a bar colour"); !c) return failed(c.failure());
            }
            auto logged = runtime.action_log.append(run_bar, QStringLiteral("9/%1/%2/%3/%4").arg(arg(1), arg(2), arg(3), arg(4)));
            if (!logged) return failed(logged.failure());
            bar_colours_changed = true;
            return true;
        }
        case fn::BackgroundColour: {
            auto colour = whole_number(payload_text(token, 10), "a background colour");
            if (!colour) return failed(colour.failure());
            host_->set_chart_back_colour(uint32_t(*colour));
            return true;
        }
        case fn::WriteTextFile: {
            if (!split(payload_text(token, 100))) return false;
            auto value = variable_text(vars, arg(1));
            if (!value) return failed(value.failure());
            auto path = host_path(arg(2));
            if (!path) return refused(QStringLiteral("a text file outside the drives: ") + path.error());
            auto bytes = code_page.encode(*value);
            if (!bytes) return refused(QStringLiteral("\"%1\" cannot be written: ").arg(arg(2)) + bytes.error());
            // Replacing at once also deletes the old file: a failure leaves it as it was.
            if (auto written = write_private_file(*path, *bytes); !written)
                return refused(QStringLiteral("\"%1\" cannot be written: ").arg(arg(2)) + written.error());
            return true;
        }
        default: break;
    }
    return failed(run_error(RunFault::NotAvailable, QStringLiteral("statement %1 is not carried out by this version").arg(code_text(line.code))));
}

}  // namespace kavo
