// Debug rows and their file, command files, information rows, SMS and shared values.

#include "strategy/runner/strategy_runner.h"

#include "common/basic_number.h"
#include "common/roc_date.h"
#include "platform/item_file.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"
#include "strategy/runner/statement_arguments.h"
#include "strategy/runtime/run_error.h"

#include <algorithm>

namespace kavo {

namespace {

// The counts per bar are kept as int16_t; they stop rising at this value, well below 32767, so
// adding one never overflows them.
constexpr int kMaxOutputsPerBar = 10000;
// Compared with the mode text decoded from the SMS statement, so both literals must match it
// character for character; a mode equal to neither sends nothing.
const QString kOnce = QStringLiteral("單次");
const QString kUnlimited = QStringLiteral("不限");

Error invalid(const QString& what) { return run_error(RunFault::InvalidArgument, what); }

// A record of the debug file or the command-file log is one quoted line: a command's "Enter"
// and any other line end become a blank, a double quote a single one, so that the record reads
// back as written instead of failing the run.
QString log_line(QString text) {
    // The pair goes first: "A\r\nB" becomes "A B", whereas replacing the single characters first
    // would leave two blanks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    text.replace(u'"', u'\'');
    return text;
}

// Only lower-case letters count: "c" gives slot 2, while "C", a digit or a null character gives
// -1, which callers must test before indexing.
int slot_of_letter(QChar c) { return c >= u'a' && c <= u'z' ? c.unicode() - u'a' : -1; }

// S1$ to S9$ by the digit at `at`; a digit 0 or none names no variable.
Result<QString> text_variable(const VariableStore& vars, const QString& text, int at) {
    // A position past the end yields the null character, which sorts below "1" and so takes the
    // same failure as a wrong digit.
    const QChar c = at < text.size() ? text[at] : QChar();
    if (c < u'1' || c > u'9') return run_error(RunFault::Subscript, QStringLiteral("\"%1\" names no string variable").arg(text));
    // The digit is one-based and the slots zero-based: "S1$" reads slot 0 and "S9$" slot 8. The
    // last slot has no single digit and is read by s10().
    return vars.text[size_t(c.digitValue() - 1)];
}

QString s10(const VariableStore& vars) { return vars.text[size_t(kTextSlots - 1)]; }

// "<name>#" a named variable, "V" and a letter a numeric one; nothing for any other text.
Result<std::optional<float>> variable_value(const VariableStore& vars, const QString& text) {
    // The suffix is tested before the "V", so a named variable such as "Vol#" is looked up by its
    // name and not taken for a numeric slot.
    if (text.endsWith(u'#')) {
        auto v = find_named_value(vars, text);
        if (!v) return v.failure();
        return std::optional<float>(*v);
    }
    // Only the character after the "V" picks the slot: "Vb" reads slot 1. A "V" alone or before
    // anything but a lower-case letter is a failure, not the empty result that tells the caller to
    // try something else.
    if (text.startsWith(u'V')) {
        const int slot = text.size() > 1 ? slot_of_letter(text[1]) : -1;
        if (slot < 0) return run_error(RunFault::Subscript, QStringLiteral("\"%1\" names no numeric variable").arg(text));
        return std::optional<float>(vars.numeric[size_t(slot)]);
    }
    return std::optional<float>();
}

Result<float> number_argument(const VariableStore& vars, const QString& text, const char* what) {
    // A variable wins over a literal; only text that variable_value() leaves empty is parsed as a
    // number, then narrowed to single precision as the variables are.
    auto variable = variable_value(vars, text);
    if (!variable) return variable.failure();
    if (*variable) return **variable;
    const auto number = read_number(text);
    if (!number) return run_error(RunFault::TypeMismatch, QStringLiteral("%1 that is no number: \"%2\"").arg(QLatin1String(what), text));
    return to_single(*number);
}

// A bracketed date-time pattern: yyyy yy, mm m, dd d, hh h, nn n, ss s; any other character as it
// stands. The letters are read in either case.
QString date_time_field(const QString& pattern, const QDateTime& now) {
    // Letters are matched in the lowered copy, but characters that stand for themselves are taken
    // from the pattern at the same position, so they keep their case.
    QString out;
    const QString p = pattern.toLower();
    int i = 0;
    auto run_of = [&](QChar c) {
        int n = 0;
        while (i + n < p.size() && p[i + n] == c) ++n;
        return n;
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    while (i < p.size()) {
        const QChar c = p[i];
        const int n = run_of(c);
        // How many characters of the run this round consumes. It is at least 1, so the loop always
        // advances; what a case leaves over is read again as a new, shorter run. For March, "mmm"
        // gives "03" and then "3".
        int used = n;
        switch (c.unicode()) {
            case u'y':
                // Four letters give the full year, two or three its last two digits, and a lone
                // one stays as text: in 2024 "yyy" becomes "24" followed by "y".
                if (n >= 4) out += QString::number(now.date().year()), used = 4;
                else if (n >= 2) out += two(now.date().year() % 100), used = 2;
                else out += pattern[i];
                break;
            // "m" is always the month, minutes being "n". One letter gives the number unpadded,
            // two pad it with a zero: "3" or "03" in March.
            case u'm': used = std::min(n, 2); out += used == 2 ? two(now.date().month()) : QString::number(now.date().month()); break;
            case u'd': used = std::min(n, 2); out += used == 2 ? two(now.date().day()) : QString::number(now.date().day()); break;
            case u'h': used = std::min(n, 2); out += used == 2 ? two(now.time().hour()) : QString::number(now.time().hour()); break;
            case u'n': used = std::min(n, 2); out += used == 2 ? two(now.time().minute()) : QString::number(now.time().minute()); break;
            case u's': used = std::min(n, 2); out += used == 2 ? two(now.time().second()) : QString::number(now.time().second()); break;
            default: out += pattern.mid(i, n); break;
        }
        i += used;
    }
    return out;
}

// The text of a command file from its pattern.
Result<QString> command_text(const QString& pattern, const VariableStore& vars, const QDateTime& now) {
    QString out;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // The box character stands for a blank in the pattern; a literal blank passes through as
        // well.
        if (c == u'□') {
            out += u' ';
            continue;
        }
        if (c != u'[') {
            out += c;
            continue;
        }
        // Without a closing bracket the field runs to the end of the pattern instead of failing.
        int close = pattern.indexOf(u']', i + 1);
        if (close < 0) close = int(pattern.size());
        const QString field = pattern.mid(i + 1, close - i - 1);
        // Leaves the index on the bracket, so the loop's own increment goes on just after it;
        // after an unclosed field it ends the loop.
        i = close;
        // The match is exact in case. "[enter]" falls through to the date-time pattern, where its
        // "n" turns into the minute: "e7ter" at seven past.
        if (field == u"Enter") {
            out += QStringLiteral("\r\n");
        } else if (field.size() == 2 && field[0] == u'V' && slot_of_letter(field[1]) >= 0) {
            out += single_text(vars.numeric[size_t(slot_of_letter(field[1]))]);
        } else if (field.startsWith(u'S')) {
            // "S1$" to "S9$"; any other field of an "S" stands for S10$, as the dialog writes it.
            if (field.size() == 3 && field[2] == u'$') {
                auto text = text_variable(vars, field, 1);
                if (!text) return text.failure();
                out += *text;
            } else {
                out += s10(vars);
            }
        } else {
            // Whatever is no line end and no variable ends here, so an unknown field such as
            // "[VA]" comes out as its own text, without the brackets.
            out += date_time_field(field, now);
        }
    }
    return out;
}

}  // namespace

// Carries out one output statement for the current bar. False means a run fault, with the error
// left in error_; true also covers a statement that had nothing to put out on this bar, so callers
// can't take it as proof of output. The line must have at least one token, the encoded arguments
// each case decodes.
bool StrategyRunner::exec_output(const RunLine& line, int last_bar) {
    const QString& token = line.tokens[0];
    VariableStore& vars = runtime.variables;
    auto failed = [&](const Error& e) {
        error_ = e;
        return false;
    };
    // Each case that needs the time calls this once and keeps the stamp, so that the parts of one
    // output agree even when the second or the day changes meanwhile.
    auto now = [&] { return clock ? clock() : QDateTime::currentDateTime(); };
    // Files, commands and SMS go out only on the last bar; otherwise a pass over the earlier bars
    // would send them all again.
    const bool last = run_bar == last_bar;

    switch (line.code) {
        case fn::Debug: {
            const auto debug_list = split_statement<payload::Debug<>>(runtime, token);
            if (!debug_list) return failed(debug_list.failure());
            const QString row = debug_list->label + QStringLiteral(" => ") + debug_item_text(vars, debug_list->item);
            // The row is kept for every bar in range. One that is out of range or not accepted
            // ends the statement quietly, and then the file gets no record either.
            if (!DebugRows::bar_in_range(run_bar) || !runtime.debug_rows.append(run_bar, row)) return true;
            if (!last || !debug_file) return true;
            const QDateTime stamp = now();
            const QString day = roc_emmdd(stamp.date());
            if (day.isEmpty()) return failed(Error{QStringLiteral("the debug file: today is no ROC date")});
            // The instance number and the day are both part of the name, so each instance starts a
            // new file each day and appends to it during the day.
            const QString path = base_folder + QStringLiteral("\\Debug_Info") + instance_no + u'_' + day + QStringLiteral(".txt");
            // Tested only once a record is due, so a run without drives fails here only if it
            // really writes the debug file.
            if (!drives) return failed(run_error(RunFault::NotAvailable, QStringLiteral("no virtual drives for the debug file")));
            const QString record = stamp.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + log_line(row);
            if (auto logged = append_quoted_line(*drives, path, record, code_page); !logged)
                return failed(invalid(QStringLiteral("the debug file %1: ").arg(path) + logged.error()));
            return true;
        }
        case fn::CommandFile: {
            // A decoding error is not passed on itself; the default template takes its place and
            // the test of the path below decides.
            const Result<payload::CommandTemplate> decoded = payload::decode_command_template(token);
            const payload::CommandTemplate command_file = decoded ? *decoded : payload::CommandTemplate{};
            if (!command_file.path)
                return failed(invalid(QStringLiteral("a command file without \"z\" before its path: \"%1\"").arg(command_file.output)));
            const QString& pattern = command_file.output;
            const QString& path = *command_file.path;
            const bool once = command_file.once;
            // Read before the once test and the last-bar test, so a limit that is no whole number
            // fails the run on any bar, even for a command written only once.
            const auto limit = whole_number(command_files_per_bar, "a command-file limit");
            if (!limit) return failed(limit.failure());
            // Guards the indexing of the counts just below.
            if (!runtime.bar_slots.in_range(0, run_bar)) return true;
            // A reference, so that the new count at the end of the case reaches the stored one.
            int16_t& written = runtime.bar_output_counts.command_files[size_t(run_bar)];
            // A once command ignores the limit and stops after its first file on this bar.
            // Otherwise a limit of 3 lets counts 0, 1 and 2 through and stops at 3; a limit of 0
            // writes nothing.
            if (once ? written != 0 : written >= *limit) return true;
            if (!last) return true;
            const QDateTime stamp = now();
            auto command = command_text(pattern, vars, stamp);
            if (!command) return failed(command.failure());
            if (Status done = write_command_file(path, *command); !done) {
                // This statement's own failures to write are all invalid arguments.
                const ErrorKind kind = done.kind() == ErrorKind::General ? ErrorKind::InvalidArgument : done.kind();
                return failed(Error{done.error(), kind});
            }
            // The order log gets the command with its line ends, the command-file log below the
            // one-line form.
            hosts_->orders.log_order(*command);
            if (auto logged = log_command(stamp, log_line(*command)); !logged) return failed(logged.failure());
            // Counted last, so a statement that fails on the way leaves the bar's count as it was.
            written = int16_t(std::min(written + 1, kMaxOutputsPerBar));
            return true;
        }
        case fn::ShowRow: {
            const auto entry = split_statement<payload::ShowRow<>>(runtime, token);
            if (!entry) return failed(entry.failure());
            // Any flag other than "1" adds an entry on every bar of the pass.
            if (entry->last_bar_only == u"1" && run_bar < last_bar) return true;
            const auto area = whole_number(entry->pane, "an information-row area");
            if (!area) return failed(area.failure());
            const auto row = whole_number(entry->row, "an information row");
            if (!row) return failed(row.failure());
            // A row beyond 3 would land in the next area's rows.
            if (*area < 0 || *area > 3 || *row < 0 || *row >= kProgramRowAreaRows)
                return failed(run_error(RunFault::Subscript, QStringLiteral("information row %1 of area %2, outside rows 0 to 3 of areas 0 to 3").arg(*row).arg(*area)));
            // The areas lie one after another in a single range of slots: with four rows to an
            // area, row 1 of area 2 is slot 2 * 4 + 1 = 9.
            const int slot = *area * kProgramRowAreaRows + *row;
            const auto x = number_argument(vars, entry->x, "an information-row position");
            if (!x) return failed(x.failure());
            QString shown;
            const QString& text = entry->text;
            // Free text is tested first, so a literal that begins with "V" or "S" or ends in "#"
            // is shown as written. The cut to 20 characters applies to this branch alone.
            if (const payload::RowText row_text = payload::decode_row_text(text); row_text.free) {
                shown = row_text.text.left(20).toString();
            } else if (text.endsWith(u'#') || text.startsWith(u'V')) {
                auto v = variable_value(vars, text);
                if (!v) return failed(v.failure());
                // The condition of this branch repeats the two cases of variable_value(), so a
                // result that did not fail holds a number here. A new kind of variable there needs
                // the same change in the condition.
                shown = single_text(**v);
            } else if (text.startsWith(u'S')) {
                // Three characters are "S" with a digit and a mark, as in "S1$"; any other length
                // stands for S10$.
                if (text.size() == 3) {
                    auto s = text_variable(vars, text, 1);
                    if (!s) return failed(s.failure());
                    shown = *s;
                } else {
                    shown = s10(vars);
                }
            } else {
                shown = text;
            }
            // Unlike a debug row that is not accepted, a refused entry fails the run.
            if (!runtime.program_rows.append(slot, entry->name, ProgramRowEntry{single_text(*x), shown, entry->colour}))
                return failed(run_error(RunFault::Subscript, QStringLiteral("more than %1 entries of information row %2 of area %3 in one run").arg(kProgramRowEntriesLast).arg(*row).arg(*area)));
            return true;
        }
        case fn::SendSms: {
            const auto sms = split_statement<payload::SendSms<>>(runtime, token);
            if (!sms) return failed(sms.failure());
            // An earlier bar, a strategy that is not running or a remote side that is offline
            // skips the message without a fault.
            if (!last || !strategy_running || !hosts_->remote.online()) return true;
            const QDateTime stamp = now();
            // Compares month and day only: a bar date ending in "0305" passes on 5 March. The year
            // is left out, so a last bar from an earlier day sends nothing today.
            if (single_text(current_bar_date).right(4) != stamp.date().toString(QStringLiteral("MMdd"))) return true;
            const QString& mode = sms->mode;
            if (!runtime.bar_slots.in_range(0, run_bar)) return true;
            int16_t& sent = runtime.bar_output_counts.sms[size_t(run_bar)];
            // The unlimited mode passes whatever the count; the once mode passes only while this
            // bar has no message counted.
            if (!(mode == kUnlimited || (mode == kOnce && sent == 0))) return true;
            QString message = sms->message;
            if (message.startsWith(u'S')) {
                if (message.size() == 3) {
                    auto s = text_variable(vars, message, 1);
                    if (!s) return failed(s.failure());
                    message = *s;
                } else {
                    message = s10(vars);
                }
            }
            const QString text = stamp.toString(QStringLiteral("HH:mm:ss")) + u' ' + hosts_->remote.program_caption() + u'：' + message;
            // The gateway's reply is never read; a request that cannot be made is the setup's
            // fault, not the program's, so the run goes on and the panel says why.
            if (auto request = hosts_->remote.send_sms(sms->mobile, text); !request) {
                hosts_->notes.debug_note(request.error());
                return true;
            }
            // Reached only when the request could be made, so a failed one does not use up the
            // single message of the once mode.
            sent = int16_t(std::min(sent + 1, kMaxOutputsPerBar));
            return true;
        }
        case fn::SharedInfo: {
            float value = 0;
            // There is no test of the last bar in this case: the value is worked out and stored on
            // every bar that reaches the line.
            if (!evaluate(line, value)) return false;
            const Result<payload::FreeText> key = payload::decode_free_text(token);
            const QString stored_key = key ? key->text : QString();
            if (auto stored = hosts_->remote.store_shared_value(stored_key, single_text(value)); !stored)
                return failed(invalid(QStringLiteral("the shared value \"%1\": ").arg(stored_key) + stored.error()));
            return true;
        }
        default: break;
    }
    // A code without a case above fails the run instead of being passed over in silence.
    return failed(run_error(RunFault::NotAvailable, QStringLiteral("statement %1 is not carried out by this version").arg(code_text(line.code))));
}

}  // namespace kavo
