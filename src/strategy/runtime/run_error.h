#pragma once
// The errors that end a strategy run: the runner's failure path receives them from the evaluator,
// the value functions and the statements. Their kind tells the fault; their texts are for the log;
// the user sees only the run's alarm.

#include "common/result.h"

#include <QString>

namespace kavo {

// The run faults are the kinds of ErrorKind after General.
using RunFault = ErrorKind;

QString run_fault_name(RunFault fault);
// Of kind `fault`, with the text "<fault name>: <detail>".
Error run_error(RunFault fault, const QString& detail);

}  // namespace kavo
