#include "platform/durable_file.h"

#include "common/replace_file.h"
#include "platform/native_path.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace kavo {

namespace {

Error write_error(const QString& path, int error) {
    return fail(QStringLiteral("無法寫入檔案：%1（%2）").arg(path, qt_error_string(error)));
}

Error sync_error(const QString& path, int error) {
    return fail(QStringLiteral("無法存入磁碟：%1（%2）").arg(path, qt_error_string(error)));
}

// -1 with errno set, or the number of bytes moved; a short count only at the end of a file.
ssize_t write_all(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) {
            errno = ENOSPC;
            return -1;
        }
        done += size_t(n);
    }
    return ssize_t(done);
}

ssize_t read_all(int fd, char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += size_t(n);
    }
    return ssize_t(done);
}

// Writes, checks and flushes the open temporary file; errno tells why it failed.
bool fill(int fd, const QByteArray& bytes) {
    // An unusual umask may also have taken the owner's bits.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) return false;
    if (write_all(fd, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size())) return false;
    if (::fsync(fd) != 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    // One byte more than was meant to be there shows a longer file as well as a shorter one.
    QByteArray back(bytes.size() + 1, '\0');
    const ssize_t read = read_all(fd, back.data(), size_t(back.size()));
    if (read < 0) return false;
    if (info.st_size != off_t(bytes.size()) || read != ssize_t(bytes.size()) ||
        QByteArrayView(back.constData(), read) != QByteArrayView(bytes)) {
        errno = EIO;
        return false;
    }
    return true;
}

}  // namespace

Status sync_path(const QString& path) {
    const int fd = ::open(native_path(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return sync_error(path, errno);
    struct stat info {};
    int rc = ::fstat(fd, &info);
    if (rc == 0) {
        do rc = ::fsync(fd);
        while (rc != 0 && errno == EINTR);
        // Some file systems cannot flush a folder; its entries then go with the file system's own flush.
        if (rc != 0 && errno == EINVAL && S_ISDIR(info.st_mode)) rc = 0;
    }
    const int error = errno;
    ::close(fd);
    if (rc != 0) return sync_error(path, error);
    return {};
}

Status sync_tree(const QString& folder) {
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Only files and folders: opening a pipe would wait for a writer.
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || !(info.isFile() || info.isDir())) continue;
        if (Status done = sync_path(path); !done) return done;
    }
    return sync_path(folder);
}

Status write_private_file(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    Result<ReplacementFile> file = ReplacementFile::create(path, S_IRUSR | S_IWUSR);
    if (!file) return file.failure();
    if (!fill(file->fd(), bytes)) return write_error(path, errno);
    if (Status placed = file->commit(); !placed) return placed;
    return sync_path(folder);
}

Result<PendingFile> PendingFile::create(const QString& target) {
    const QFileInfo info(target);
    if (info.fileName().isEmpty()) return write_error(target, EISDIR);
    // Reserved so that no other file of that name is overwritten; the mode is an ordinary file's,
    // since the user chose where it goes.
    Result<ReplacementFile> file = ReplacementFile::create(info.absoluteFilePath(), 0666);
    if (!file) return file.failure();
    return PendingFile(std::make_unique<ReplacementFile>(std::move(*file)));
}

PendingFile::PendingFile(PendingFile&& other) noexcept = default;

PendingFile::~PendingFile() = default;

Status PendingFile::commit() {
    if (!file_) return write_error(QString(), EINVAL);
    if (Status synced = sync_path(file_->path()); !synced) return synced;
    const QString folder = QFileInfo(file_->target()).absolutePath();
    if (Status placed = file_->commit(); !placed) return placed;
    return sync_path(folder);
}

}  // namespace kavo
