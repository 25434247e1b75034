/*
 * Names the fault kinds that end a run and builds errors from them. The kind travels in the error
 * beside the text, so a caller can tell faults apart without reading the words.
 */
#include "strategy/runtime/run_error.h"

namespace kavo {

QString run_fault_name(RunFault fault) {
    switch (fault) {
    case RunFault::TypeMismatch: return QStringLiteral("type mismatch");
    case RunFault::Subscript: return QStringLiteral("subscript out of range");
    case RunFault::Overflow: return QStringLiteral("overflow");
    case RunFault::DivisionByZero: return QStringLiteral("division by zero");
    case RunFault::InvalidArgument: return QStringLiteral("invalid argument");
    case RunFault::NotAvailable: return QStringLiteral("not available");
    default: break;  // not a fault of a run
    }
    // General, for one, ends here with a null name.
    return {};
}

Error run_error(RunFault fault, const QString& detail) {
    return fail(run_fault_name(fault) + QStringLiteral(": ") + detail, fault);
}

}  // namespace kavo
