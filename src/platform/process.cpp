#include "platform/process.h"

#include <QFileInfo>
#include <QProcess>

namespace kavo {

Result<ProgramCommand> resolve_program_command(const DriveMapper& drives, const QString& command_line) {
    QStringList words = QProcess::splitCommand(command_line);
    if (words.isEmpty()) return fail(QStringLiteral("外部程式的命令列是空的"));
    const QString program = words.takeFirst();
    // Only the system's own form of paths names a drive; a host path would bypass the mapper.
    if (program.size() < 3 || !program[0].isLetter() || program[1] != u':' || (program[2] != u'\\' && program[2] != u'/')) {
        return fail(QStringLiteral("外部程式必須在系統磁碟內（如 c:\\程式.exe）：%1").arg(program));
    }
    Result<QString> host = drives.host_path(program);
    if (!host) return host.failure();
    const QFileInfo info(*host);
    if (!info.exists()) return fail(QStringLiteral("外部程式不存在：%1").arg(program));
    if (!info.isFile()) return fail(QStringLiteral("外部程式不是檔案：%1").arg(program));
    if (!info.isExecutable()) return fail(QStringLiteral("外部程式不是可執行檔：%1").arg(program));
    return ProgramCommand{info.absoluteFilePath(), words};
}

Status start_program(const DriveMapper& drives, const QString& command_line) {
    Result<ProgramCommand> command = resolve_program_command(drives, command_line);
    if (!command) return command.failure();
    const QString folder = QFileInfo(command->program).absolutePath();
    if (!QProcess::startDetached(command->program, command->arguments, folder)) {
        return fail(QStringLiteral("無法啟動外部程式：%1").arg(command_line));
    }
    return {};
}

}  // namespace kavo
