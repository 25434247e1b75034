#include "platform/durable_file.h"

#include "platform/native_path.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    QString temp;
    int fd = -1;
    // The name is new each time: O_EXCL refuses a file or link that is already there, so the mode
    // given here is the mode the file has from its first moment (the umask can only take bits away).
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = QStringLiteral("%1.tmp-%2")
                   .arg(target.absoluteFilePath())
                   .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        fd = ::open(native_path(temp).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno != EEXIST) return write_error(path, errno);
    }
    if (fd < 0) return write_error(path, EEXIST);

    bool written = fill(fd, bytes);
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(native_path(temp).constData(), native_path(path).constData()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(native_path(temp).constData());
        return write_error(path, error);
    }
    return sync_path(folder);
}

Result<PendingFile> PendingFile::create(const QString& target) {
    const QFileInfo info(target);
    if (info.fileName().isEmpty()) return write_error(target, EISDIR);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString temp = QStringLiteral("%1.tmp-%2")
                                 .arg(info.absoluteFilePath())
                                 .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        // Reserved here so that no other file of that name is overwritten; the mode is an ordinary
        // file's, since the user chose where it goes.
        const int fd = ::open(native_path(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return write_error(target, errno);
        ::close(fd);
        return PendingFile(info.absoluteFilePath(), temp);
    }
    return write_error(target, EEXIST);
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::exchange(other.temp_, QString())) {}

PendingFile::~PendingFile() {
    if (!temp_.isEmpty()) ::unlink(native_path(temp_).constData());
}

Status PendingFile::commit() {
    if (temp_.isEmpty()) return write_error(target_, EINVAL);
    if (Status synced = sync_path(temp_); !synced) return synced;
    if (::rename(native_path(temp_).constData(), native_path(target_).constData()) != 0) return write_error(target_, errno);
    temp_.clear();
    return sync_path(QFileInfo(target_).absolutePath());
}

}  // namespace kavo
