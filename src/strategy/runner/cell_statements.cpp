/*
 * Carries out the statements that change files, arrays and single-bar counters, working only on
 * what the caller passes in as a StatementPlace. Fields are decoded from the line's first token,
 * and those that may name a variable are resolved against the run's variable store. Array loading
 * and the counter's value come from the line evaluator, which also reports its own errors. The
 * result is true when the run may go on, which includes several cases where nothing was done, and
 * false once the error has been filled.
 */
#include "strategy/runner/cell_statements.h"

#include "common/basic_number.h"
#include "platform/item_file.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"
#include "strategy/program/token_payload.h"
#include "strategy/runner/statement_arguments.h"
#include "strategy/runtime/run_error.h"

#include <QFile>

namespace kavo {

bool file_or_cell_statement(const RunLine& line, StatementPlace& at, Error& error) {
    const QString& token = line.tokens[0];
    VariableStore& vars = at.rt.variables;
    auto failed = [&](const Error& e) {
        error = e;
        return false;
    };
    auto refused = [&](const QString& what) { return failed(run_error(RunFault::InvalidArgument, what)); };
    // A Windows-form path of a virtual drive, on the host.
    auto host_path = [&](const QString& path) -> Result<QString> {
        if (!at.drives) return kavo::fail(QStringLiteral("no virtual drives for \"%1\"").arg(path));
        return at.drives->host_path(path);
    };

    switch (line.code) {
        case fn::WriteFile: {
            const auto file = split_statement<payload::WriteFile<>>(at.rt, token);
            if (!file) return failed(file.failure());
            // Only the path and the append are forgiven; an item that can't be turned into text
            // still stops the run.
            auto value = variable_text(vars, file->item);
            if (!value) return failed(value.failure());
            // The append fails without a word, as it always has: strategies write such files on
            // every bar and go on when one cannot be written.
            if (auto path = host_path(file->path)) (void)append_file_line(*path, *value, at.code_page);
            return true;
        }
        case fn::DeleteFile: {
            const Result<payload::FreeText> named = payload::decode_free_text(token);
            const QString windows_path = named ? named->text : QString();
            auto path = host_path(windows_path);
            if (!path) return refused(QStringLiteral("a file to delete outside the drives: ") + path.error());
            // A file that isn't there counts as deleted, so a strategy may repeat the statement on
            // each bar.
            if (!file_exists(*path)) return true;
            if (!QFile::remove(*path)) return refused(QStringLiteral("\"%1\" cannot be deleted").arg(windows_path));
            return true;
        }
        case fn::LoadArray: {
            // Evaluating the line is what does the loading; the number that comes back has no use
            // here.
            float dropped = 0;
            return at.flow.evaluate(line, dropped, error);
        }
        case fn::BarCounter: {
            const auto counter = split_statement<payload::BarCounter<>>(at.rt, token);
            if (!counter) return failed(counter.failure());
            // Reads a field as a variable's value or, failing that, as a written number. On false
            // the error has already been filled, so the callers below just return false.
            auto number = [&](const QString& text, double& out) {
                auto variable = variable_argument(vars, text);
                if (!variable) return failed(variable.failure());
                if (*variable) {
                    out = double(**variable);
                    return true;
                }
                const auto written = read_number(text);
                if (!written) return failed(run_error(RunFault::TypeMismatch, QStringLiteral("a counter field that is no number: \"%1\"").arg(text)));
                out = *written;
                return true;
            };
            double date = 0, time = 0, slot_value = 0;
            // With the flag at "1" the date and time fields are not read at all, so bad text in
            // them does no harm.
            if (counter->current_bar == u"1") {
                date = double(at.bar_date);
                time = double(at.bar_time);
            } else if (!number(counter->date, date) || !number(counter->time, time)) {
                return false;
            }
            if (!number(counter->slot, slot_value)) return false;
            const auto slot = to_int16(slot_value);
            const int last_slot = at.rt.bar_slots.last_slot();
            // A slot may come from a variable, so both ends are checked after the conversion to 16
            // bits; last_slot itself is allowed.
            if (!slot || *slot < 0 || *slot > last_slot)
                return failed(run_error(RunFault::Subscript, QStringLiteral("counter slot %1, outside 0 to %2").arg(counter->slot).arg(last_slot)));
            const BarTable* bars = at.rt.bar_table;
            // Without a bar table there is no bar to mark, which is a success; the slot has been
            // checked by then, so a bad one is still reported.
            if (!bars) return true;
            int found = 0;
            // Bars count from 1, and 0 stands for not found. The search starts at the smaller of
            // the two limits, so with the view ending at 500 and 480 bars in the table it starts
            // at 480. Going backwards finds the latest bar when two share a date and time.
            for (int b = std::min(at.rt.view_last_bar, at.rt.bar_table_count); b >= 1; --b) {
                // Both pairs are compared as doubles with no tolerance, so a near match doesn't
                // count.
                if (double((*bars)(b, kBarDate)) == date && double((*bars)(b, kBarTime)) == time) {
                    found = b;
                    break;
                }
            }
            // The evaluation comes after the search, so for a bar that isn't found the line's
            // expression is not run at all.
            if (found == 0) return true;
            float value = 0;
            if (!at.flow.evaluate(line, value, error)) return false;
            // The value goes to the bar that was found, which need not be the current one.
            at.rt.bar_slots.at(*slot, found) = value;
            return true;
        }
        case fn::SetArrayCell: {
            // Its cell is the range's first.
            const auto set = payload::decode_array_range_value(token);
            if (!set) return failed(set.failure());
            auto array = small_number(set->array, "an array number");
            if (!array) return failed(array.failure());
            auto cell = small_number(set->first, "an array cell");
            if (!cell) return failed(cell.failure());
            const QString& value_text = set->value;
            const auto written = read_number(value_text);
            if (!written) return failed(run_error(RunFault::TypeMismatch, QStringLiteral("an array value that is no number: \"%1\"").arg(value_text)));
            float value = to_single(*written);
            int cell_index = *cell;
            // A cell above 900 names a numeric variable holding the real index: 903 gives slot 2,
            // and if that variable holds 15, cell 15 is set. The slot can't be negative here, so
            // only its upper end is tested.
            if (cell_index > 900) {
                const int slot = cell_index - 901;
                if (slot >= kNumericSlots)
                    return failed(run_error(RunFault::Subscript, QStringLiteral("array cell %1 names no numeric variable").arg(cell_index)));
                const auto whole = to_int16(vars.numeric[size_t(slot)]);
                if (!whole) return failed(run_error(RunFault::Overflow, QStringLiteral("an array cell beyond 16 bits")));
                cell_index = *whole;
            }
            // A value above 9999900 names a numeric variable in the same manner: 9999903 gives
            // slot 2, while 9999900 itself is stored as a number. Floats of this size are whole
            // numbers one apart, so the smallest value to get here is 9999901 and the slot can't
            // fall below 0.
            if (value > 9999900.0f) {
                const auto slot = to_int16(double(value) - 9999901.0);
                if (!slot || *slot >= kNumericSlots)
                    return failed(run_error(RunFault::Subscript, QStringLiteral("array value %1 names no numeric variable").arg(value_text)));
                value = vars.numeric[size_t(*slot)];
            }
            // This check must follow the lookup of the cell, since a variable may hold a negative
            // or far too large index. Both upper limits are themselves valid indices.
            if (*array < 0 || *array > kStrategyArrays || cell_index < 0 || cell_index > kArrayCellLast)
                return failed(run_error(RunFault::Subscript, QStringLiteral("cell %1 of array %2, outside 0 to %3 of 0 to %4")
                                                                 .arg(cell_index).arg(*array).arg(kArrayCellLast).arg(kStrategyArrays)));
            vars.strategy_arrays[size_t(*array)][size_t(cell_index)] = value;
            return true;
        }
        default: break;
    }
    // The codes in is_file_or_cell_statement and the cases above must stay in step: a code listed
    // there without a case here ends in this fault.
    return failed(run_error(RunFault::NotAvailable, QStringLiteral("statement %1 is not carried out by this version").arg(code_text(line.code))));
}

}  // namespace kavo
