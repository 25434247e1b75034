#pragma once
// Windows-form paths ("c:\mirvap\qupon.fan") kept in the system's data, mapped onto folders of the
// data root: drive x: is the folder "x" under the root. Nothing reaches the host file system
// except through this mapper.

#include "common/result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kavo {

class DriveMapper {
public:
    explicit DriveMapper(QString data_root);

    // $KAVO_ROOT, or ~/.local/share/kavo.
    static QString default_root();

    const QString& root() const { return root_; }

    // "C:/MirVap/./x/../qupon.fan" -> "c:\MirVap\qupon.fan": drive letter lower case, "/" read as
    // "\", "." and ".." resolved. Refused: no drive letter, ".." above the drive, characters a
    // Windows name cannot hold.
    static Result<QString> normalise(const QString& windows_path);

    // The host path of a Windows-form path. Components that exist on disk are matched ignoring
    // case; the rest are taken as written, so the result also names files yet to be created.
    // Refused besides what normalise refuses: a path that a symbolic link on it (the drive folder,
    // a folder, the file, or a link whose target is missing) leads out of the data root.
    Result<QString> host_path(const QString& windows_path) const;

    // The way back: "<root>/c/mirvap/demo.rda" -> "c:\mirvap\demo.rda", the names as written in
    // `host_file`, and a drive's own folder gives "c:\". Nothing for a file on none of the drives:
    // outside the root, out of it through ".." or a link, or a path that host_path would send
    // elsewhere; whatever comes back, host_path takes to the same file.
    std::optional<QString> system_path(const QString& host_file) const;

    // Host folder of a drive ("c" -> <root>/c), whether or not it exists.
    QString drive_folder(QChar letter) const;

    bool exists(const QString& windows_path) const;

    // The files of a folder whose names match `pattern` ("*", "*.wav"; case ignored), sorted
    // ignoring case, as names without the folder. A missing folder lists nothing; a folder out of
    // the drives, and any entry that leads out of the data root, is refused or left out.
    Result<QStringList> list_files(const QString& windows_folder, const QString& pattern = QStringLiteral("*")) const;

private:
    QString root_;
};

// Whether a regular file can be opened for reading (it is opened, without waiting, and closed at
// once); a folder or a named pipe in its place is no file. Never fails.
bool file_exists(const QString& host_path);
bool file_exists(const DriveMapper& drives, const QString& windows_path);

}  // namespace kavo
