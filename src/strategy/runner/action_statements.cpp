// The action statements: chart marks and bar colours, sounds, other programs, files, keystrokes,
// waits, single-bar counters and array cells.

#include "strategy/runner/strategy_runner.h"

#include "common/basic_number.h"
#include "platform/durable_file.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"
#include "strategy/runner/cell_statements.h"
#include "strategy/runner/statement_arguments.h"
#include "strategy/runtime/run_error.h"


namespace kavo {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// The longest wait in milliseconds that a program may ask for; the value itself is still allowed.
constexpr int kLongestDelay = 65535;

// The text of a one-text statement; a token of another family reads as nothing.
QString free_text(const QString& token) {
    // A decoding failure is turned into an empty string here, so the statements using this helper
    // go on with empty text and don't stop with a decoding error.
    const Result<payload::FreeText> text = payload::decode_free_text(token);
    return text ? text->text : QString();
}

}  // namespace

// True lets the run go on, also where a statement chose to do nothing; false means error_ has been
// filled. The line must hold at least one token, as tokens[0] is read unchecked. Marks and bar
// colours are appended to the action log under run_bar, while sounds, programs, keys, waits, the
// background colour and files act on the host at once.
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
    // A Windows-form path of a virtual drive, on the host.
    auto host_path = [&](const QString& path) -> Result<QString> {
        if (!drives) return kavo::fail(QStringLiteral("no virtual drives for \"%1\"").arg(path));
        return drives->host_path(path);
    };

    // These codes must leave before the switch, which has no case for them. The callee writes its
    // fault straight into error_, so its result can be returned as it is.
    if (is_file_or_cell_statement(line.code)) {
        // Built anew for each statement, because the bar's date and time are copied into it and
        // would go stale if it were kept from bar to bar.
        StatementPlace place{runtime, flow_, drives, code_page, current_bar_date, current_bar_time};
        return file_or_cell_statement(line, place, error_);
    }
    switch (line.code) {
        case fn::Show: {
            // What the token does not have is above the bar, "◎" and white.
            const Result<payload::ChartMark> shown = payload::decode_chart_mark(token);
            const payload::ChartMark written = shown ? *shown : payload::ChartMark{QChar(), QChar(), QString()};
            const QChar position = written.direction.isNull() ? QChar(u'U') : written.direction;
            const QString mark = written.mark.isNull() ? QStringLiteral("◎") : QString(written.mark);
            const QString& colour_text = written.colour;
            int32_t colour = int32_t(kWhite);
            // An empty colour keeps white, but a written one that is no whole number is a fault,
            // and it is found before anything is logged.
            if (!colour_text.isEmpty()) {
                auto c = whole_number(colour_text, "a mark colour");
                if (!c) return failed(c.failure());
                colour = *c;
            }
            auto logged = runtime.action_log.append(run_bar, TextMarkRecord{MarkColour::of_number(colour), position, mark});
            if (!logged) return failed(logged.failure());
            return true;
        }
        case fn::PlaySound: {
            // Earlier bars return before the token is even decoded, so a run over the whole
            // history sounds only for its last bar.
            if (run_bar != last_bar) return true;
            const Result<payload::SoundPath> decoded = payload::decode_sound_path(token);
            const payload::SoundPath sound = decoded ? *decoded : payload::SoundPath{};
            // One bar number is remembered for the whole run state, not one per sound: after a
            // once-only sound on bar 500, any further once-only sound on bar 500 is silent,
            // whatever its path. Sounds without the flag neither look at the number nor change it.
            if (sound.once && runtime.once_sound_bar == run_bar) return true;
            hosts_->machine.play_wav(sound.path);
            if (sound.once) runtime.once_sound_bar = run_bar;
            return true;
        }
        case fn::Shell: {
            const QString command = free_text(token);
            // A program that can't be started ends the run with a fault, unlike keystrokes that
            // can't be sent, which only leave a note.
            if (auto started = hosts_->machine.start_program(command); !started)
                return refused(QStringLiteral("\"%1\" cannot be started: ").arg(command) + started.error());
            return true;
        }
        case fn::HotKey: {
            const auto hot_key = split_statement<payload::HotKey<>>(runtime, token);
            if (!hot_key) return failed(hot_key.failure());
            const QString& modifier = hot_key->modifier;
            // The prefixes follow the SendKeys notation, in which "^" is Ctrl, "+" is Shift and
            // "%" is Alt; "CTRL" with the keys "c" is sent as "^c". The comparison is exact in
            // case, and any other modifier sends the keys alone.
            const QString prefix = modifier == u"CTRL" ? QStringLiteral("^")
                                 : modifier == u"Shift" ? QStringLiteral("+")
                                 : modifier == u"Alt" ? QStringLiteral("%")
                                                      : QString();
            // A missing keystroke facility is the machine's, not the program's: the run goes on.
            if (auto sent = hosts_->machine.send_keys(prefix + hot_key->keys); !sent)
                hosts_->notes.debug_note(QStringLiteral("輸出熱鍵 %1 未送出：").arg(prefix + hot_key->keys) + sent.error());
            return true;
        }
        case fn::Delay: {
            const QString text = free_text(token);
            auto variable = variable_argument(vars, text);
            // There are three outcomes: a failed lookup stops the run, a found variable gives the
            // wait, and an empty result means the text names no variable and is read as a number
            // next.
            if (!variable) return failed(variable.failure());
            // Text that is neither a variable nor a number leaves this zero, which ends below as
            // no wait and not as a fault.
            double ms = 0;
            if (*variable) ms = double(**variable);
            else if (const auto number = read_number(text)) ms = *number;
            // The conversion comes first so that the limits are compared on a whole number:
            // 3000000000 is an overflow here, while 70000 fits in 32 bits and is refused by the
            // upper limit below.
            const auto whole = to_int32(ms);
            if (!whole) return failed(run_error(RunFault::Overflow, QStringLiteral("a delay beyond 32 bits: ") + text));
            // Zero and negative waits succeed without calling the loop.
            if (*whole < 1) return true;
            if (*whole > kLongestDelay)
                return failed(run_error(RunFault::InvalidArgument, QStringLiteral("a delay of %1 ms, above %2").arg(*whole).arg(kLongestDelay)));
            hosts_->loop.delay(*whole);
            return true;
        }
        case fn::BarColour: {
            const auto colours = split_statement<payload::BarColour<>>(runtime, token);
            if (!colours) return failed(colours.failure());
            // The three colours are parsed only to reject bad ones; the numbers are dropped, since
            // the record is built from the texts. Checking them all first means a bad wick colour
            // leaves no record behind. The outline field is passed on unchecked.
            for (const QString* colour : {&colours->body, &colours->outline_colour, &colours->wick}) {
                if (auto c = whole_number(*colour, "a bar colour"); !c) return failed(c.failure());
            }
            auto logged = runtime.action_log.append(run_bar, BarColourRecord{MarkColour::of_text(colours->body), colours->outline,
                                                                             MarkColour::of_text(colours->outline_colour),
                                                                             MarkColour::of_text(colours->wick)});
            if (!logged) return failed(logged.failure());
            // Raised only after the log has accepted the record, so a failed append doesn't
            // announce a change.
            bar_colours_changed = true;
            return true;
        }
        case fn::BackgroundColour: {
            // No test for the last bar stands here, so the chart is called on each bar that
            // carries out the statement.
            auto colour = whole_number(free_text(token), "a background colour");
            if (!colour) return failed(colour.failure());
            hosts_->chart.set_chart_back_colour(uint32_t(*colour));
            return true;
        }
        case fn::WriteTextFile: {
            const auto file = split_statement<payload::WriteTextFile<>>(runtime, token);
            if (!file) return failed(file.failure());
            // The value, the path and the encoding are all settled before the disk is touched, so
            // a fault in one of them also leaves an existing file alone.
            auto value = variable_text(vars, file->item);
            if (!value) return failed(value.failure());
            auto path = host_path(file->path);
            if (!path) return refused(QStringLiteral("a text file outside the drives: ") + path.error());
            auto bytes = code_page.encode(*value);
            if (!bytes) return refused(QStringLiteral("\"%1\" cannot be written: ").arg(file->path) + bytes.error());
            // Replacing at once also deletes the old file: a failure leaves it as it was.
            if (auto written = write_private_file(*path, *bytes); !written)
                return refused(QStringLiteral("\"%1\" cannot be written: ").arg(file->path) + written.error());
            return true;
        }
        default: break;
    }
    // Reached only by codes that have no case above and aren't file or cell statements.
    return failed(run_error(RunFault::NotAvailable, QStringLiteral("statement %1 is not carried out by this version").arg(code_text(line.code))));
}

}  // namespace kavo
