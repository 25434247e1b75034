#pragma once
// The errors that end a strategy run: the runner's failure path receives them from the evaluator,
// the value functions and the statements. Their texts are for the log; the user sees only the
// run's alarm.

#include "common/result.h"

#include <QString>

namespace kavo {

enum class RunFault {
    TypeMismatch,     // a text used as a number, an operator without an operand
    Subscript,        // a position, slot, entry or count outside its range
    Overflow,         // a number too large for its type
    DivisionByZero,
    InvalidArgument,  // an empty name and similar
    NotAvailable,     // a code whose calculator the system does not have yet
};

QString run_fault_name(RunFault fault);
// "<fault name>: <detail>".
Error run_error(RunFault fault, const QString& detail);
// True when the error text was made by run_error for this fault.
bool is_run_fault(const QString& error, RunFault fault);

}  // namespace kavo
