#pragma once
// Other programs that a strategy starts: only an executable file on a virtual drive, started
// detached with an argument list. No shell ever reads the command line.

#include "common/result.h"
#include "platform/virtual_drive.h"

#include <QString>
#include <QStringList>

namespace kavo {

struct ProgramCommand {
    QString program;  // host path of the executable
    QStringList arguments;
};

// Splits the command line as a shell would quote it, without running one: the first word must be
// a Windows-form path ("c:\tools\order.sh") of an existing executable file on a drive.
Result<ProgramCommand> resolve_program_command(const DriveMapper& drives, const QString& command_line);

// Resolves the command line and starts the program detached, in its own folder.
Status start_program(const DriveMapper& drives, const QString& command_line);

}  // namespace kavo
