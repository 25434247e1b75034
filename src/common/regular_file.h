#pragma once
// The one way the system opens a file it reads or appends to: only a regular file. A named pipe
// in a file's place would block open() or read() for good and hang the window. The open itself
// never waits, and the type is checked on the open descriptor, so nothing can be swapped in
// between. In common/, not platform/, because the text files of common/ read through it.

#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <utility>

namespace kavo {

// An open file descriptor, closed when this goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }

private:
    int fd_ = -1;
};

enum class FileUse {
    Read,    // read only; the file must be there
    Append,  // write only, every write at the end; a missing file is created (0666 less the umask)
};

// The regular file at `path` (a symbolic link is followed), open for `use`. Fails with
// "無法開啟檔案：<path>（不是一般檔案）" for a folder, a named pipe, a device or a socket in its place,
// and with "無法開啟檔案：<path>" when it is missing or cannot be opened.
Result<FileDescriptor> open_regular_file(const QString& path, FileUse use);

// Every byte of the regular file at `path`; fails as open_regular_file does, and with
// "無法讀取檔案：<path>" when a read fails.
Result<QByteArray> read_regular_file(const QString& path);

// Adds `bytes` at the end of the regular file at `path`, creating it: all of them or none. A write
// or a close that fails (a full disk) takes the file back to the length it had, so that no part
// of the bytes stays to join what comes next, and fails with "無法寫入檔案：<path>（<reason>）".
// Appenders of this program wait for each other meanwhile (an advisory lock on the file), so a
// file taken back loses only its own part.
Status append_regular_file(const QString& path, const QByteArray& bytes);

}  // namespace kavo
