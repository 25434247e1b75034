#include "common/replace_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kavo {

namespace {

const QString kRfMark = QStringLiteral(".tmp-");
constexpr qsizetype kRfDigits = 8;

QByteArray rf_native(const QString& path) { return QFile::encodeName(path); }

Error rf_unwritten(const QString& target, int error) {
    return fail(QStringLiteral("無法寫入檔案：%1（%2）").arg(target, qt_error_string(error)));
}

bool rf_lower_hex(QStringView text) {
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    }
    return true;
}

// The name of some save's temporary file: a file name, the mark and the digits.
bool rf_temporary_name(const QString& name) {
    const qsizetype at = name.size() - kRfDigits - kRfMark.size();
    return at >= 1 && QStringView(name).mid(at, kRfMark.size()) == kRfMark && rf_lower_hex(QStringView(name).mid(at + kRfMark.size()));
}

// Whether the open file is still the one that `path` names.
bool rf_still_named(int fd, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Removes a temporary file that no save holds; true when it went. A file system without locks
// cannot tell, and keeps it.
bool rf_remove_if_left(const QString& path) {
    const QByteArray name = rf_native(path);
    // A link is never followed, and a named pipe in its place never waited for.
    int fd = -1;
    do fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    bool removed = false;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && rf_still_named(fd, name)) {
        removed = ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

int rf_remove_matching(const QString& folder, const std::function<bool(const QString&)>& matches) {
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int removed = 0;
    for (const QString& name : names) {
        if (rf_temporary_name(name) && matches(name) && rf_remove_if_left(folder + u'/' + name)) ++removed;
    }
    return removed;
}

}  // namespace

bool is_replacement_of(const QString& file_name, const QString& target_name) {
    return !target_name.isEmpty() && file_name.size() == target_name.size() + kRfMark.size() + kRfDigits &&
           file_name.startsWith(target_name) && rf_temporary_name(file_name);
}

int remove_left_replacements(const QString& folder) {
    return rf_remove_matching(folder, [](const QString&) { return true; });
}

Result<ReplacementFile> ReplacementFile::create(const QString& target, unsigned mode) {
    const QFileInfo info(target);
    const QString name = info.fileName();
    if (name.isEmpty()) return rf_unwritten(target, EISDIR);
    const QString folder = info.absolutePath();
    rf_remove_matching(folder, [&](const QString& entry) { return is_replacement_of(entry, name); });

    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString path = QStringLiteral("%1/%2%3%4")
                                 .arg(folder, name, kRfMark)
                                 .arg(QRandomGenerator::system()->generate(), int(kRfDigits), 16, QLatin1Char('0'));
        const QByteArray native_path = rf_native(path);
        // A new name each time: O_EXCL refuses a file or link that is already there, so the mode
        // given here is the file's from its first moment.
        int fd = -1;
        do fd = ::open(native_path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode_t(mode));
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return rf_unwritten(target, errno);
        int locked = -1;
        do locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        // Another start-up or save may have taken it for a leftover before the lock: a new one.
        if (locked == 0 && !rf_still_named(fd, native_path)) {
            ::close(fd);
            continue;
        }
        return ReplacementFile(info.absoluteFilePath(), path, fd);
    }
    return rf_unwritten(target, EEXIST);
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), path_(std::exchange(other.path_, QString())), fd_(std::exchange(other.fd_, -1)) {}

ReplacementFile::~ReplacementFile() {
    // Removed while still locked, so that nothing takes it for a leftover meanwhile.
    if (!path_.isEmpty()) ::unlink(rf_native(path_).constData());
    if (fd_ >= 0) ::close(fd_);
}

Status ReplacementFile::commit() {
    if (path_.isEmpty() || fd_ < 0) return rf_unwritten(target_, EINVAL);
    // The lock stays with a second descriptor of the open file until the rename is done.
    const int lock = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (lock < 0) return rf_unwritten(target_, errno);
    const int closed = ::close(std::exchange(fd_, lock));
    if (closed != 0 && errno != EINTR) return rf_unwritten(target_, errno);
    if (::rename(rf_native(path_).constData(), rf_native(target_).constData()) != 0) return rf_unwritten(target_, errno);
    path_.clear();
    ::close(std::exchange(fd_, -1));
    return {};
}

}  // namespace kavo
