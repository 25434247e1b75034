#include "platform/virtual_drive.h"

#include "common/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>

namespace kavo {

namespace {

const QString kForbidden = QStringLiteral("<>:\"|?*");

bool valid_component(const QString& part) {
    for (QChar c : part) {
        if (c.unicode() < 32 || kForbidden.contains(c)) return false;
    }
    return true;
}

// Finds an entry of `folder` whose name equals `name` ignoring case; exact match first.
QString match_entry(const QString& folder, const QString& name) {
    if (QFileInfo::exists(folder + QLatin1Char('/') + name)) return name;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
    }
    return name;
}

// Every link followed; empty when that fails (a missing target, a loop). QFileInfo's canonical
// path hands back the path unchanged on a loop.
QString real_path(const QString& path) {
    char* real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real) return {};
    const QString out = QFile::decodeName(real);
    std::free(real);
    return out;
}

// Present on disk, a link counted even when its target is missing.
bool entry_exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Whether `deepest`, the deepest existing entry of a host path under `root`, still lies in the
// data root once every link on the way is followed. The names below it do not exist, so none of
// them is a link. A link whose target is missing fails: a write would create that target,
// wherever it is. The root itself may be a link; it is judged by where it leads.
bool stays_in_root(const QString& root, const QString& deepest) {
    const QString real_root = real_path(root);
    if (real_root.isEmpty()) return true;  // without a root nothing under it exists to link out
    const QString real = real_path(deepest);
    if (real.isEmpty()) return false;
    return real == real_root || real.startsWith(real_root.endsWith(u'/') ? real_root : real_root + u'/');
}

QString absolute_path(const QString& path) {
    return QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
}

// Where the kernel takes a host path: every link followed as far as the path exists, the missing
// names after that as written, their "." and ".." resolved. Empty when nothing of it resolves.
QString resolved_path(const QString& path) {
    QString head = absolute_path(path);
    QStringList tail;
    for (;;) {
        const QString real = real_path(head);
        if (!real.isEmpty()) return tail.isEmpty() ? real : QDir::cleanPath(real + u'/' + tail.join(u'/'));
        const qsizetype slash = head.lastIndexOf(u'/');
        if (slash < 0 || head == u"/") return {};
        tail.prepend(head.mid(slash + 1));
        head = slash == 0 ? QStringLiteral("/") : head.left(slash);
    }
}

// "<folder>/c/mirvap/x" -> "c:\mirvap\x"; nothing unless the first name below `folder` is a
// drive letter.
std::optional<QString> drive_form(const QString& folder, const QString& path) {
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    if (folder.isEmpty() || !path.startsWith(prefix)) return std::nullopt;
    const QString names = path.mid(prefix.size());
    const qsizetype slash = names.indexOf(u'/');
    const QString drive = slash < 0 ? names : names.left(slash);
    if (drive.size() != 1 || drive[0].unicode() > 127 || !drive[0].isLetter()) return std::nullopt;
    QString rest = slash < 0 ? QString() : names.mid(slash + 1);
    return QString(drive[0].toLower()) + QStringLiteral(":\\") + rest.replace(u'/', u'\\');
}

}  // namespace

DriveMapper::DriveMapper(QString data_root) : root_(QDir::cleanPath(std::move(data_root))) {}

QString DriveMapper::default_root() {
    const QString env = qEnvironmentVariable("KAVO_ROOT");
    if (!env.isEmpty()) return QDir::cleanPath(QDir(env).absolutePath());
    return QDir::homePath() + QStringLiteral("/.local/share/kavo");
}

Result<QString> DriveMapper::normalise(const QString& windows_path) {
    QString path = windows_path.trimmed();
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (path.size() < 2 || path[1] != QLatin1Char(':') || !path[0].isLetter() || path[0].unicode() > 127) {
        return fail(QStringLiteral("路徑缺少磁碟代號：%1").arg(windows_path));
    }
    const QChar drive = path[0].toLower();
    QStringList parts;
    for (const QString& part : path.mid(2).split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (parts.isEmpty()) return fail(QStringLiteral("路徑超出磁碟範圍：%1").arg(windows_path));
            parts.removeLast();
            continue;
        }
        if (!valid_component(part)) return fail(QStringLiteral("路徑含有不合法的字元：%1").arg(windows_path));
        parts.append(part);
    }
    return QString(drive) + QStringLiteral(":\\") + parts.join(QLatin1Char('\\'));
}

QString DriveMapper::drive_folder(QChar letter) const {
    return root_ + QLatin1Char('/') + match_entry(root_, QString(letter.toLower()));
}

Result<QString> DriveMapper::host_path(const QString& windows_path) const {
    Result<QString> normal = normalise(windows_path);
    if (!normal) return normal.failure();
    QString host = drive_folder(normal->at(0));
    bool on_disk = entry_exists(host);
    QString deepest = on_disk ? host : root_;
    const QStringList parts = normal->mid(3).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        host += QLatin1Char('/') + match_entry(host, part);
        on_disk = on_disk && entry_exists(host);
        if (on_disk) deepest = host;
    }
    // A link out of the root is an escape like ".." above the drive.
    if (!stays_in_root(root_, deepest)) return fail(QStringLiteral("路徑超出磁碟範圍：%1").arg(windows_path));
    return host;
}

std::optional<QString> DriveMapper::system_path(const QString& host_file) const {
    if (host_file.isEmpty()) return std::nullopt;
    const QString real = resolved_path(host_file);
    if (real.isEmpty()) return std::nullopt;
    // The names as written first, below the root or below where a root that is a link leads;
    // then the names that the links on the way lead to.
    const QString written = QDir::cleanPath(absolute_path(host_file));
    const QString real_root = real_path(root_);
    const std::optional<QString> candidates[] = {drive_form(root_, written), drive_form(real_root, written),
                                                 drive_form(real_root, real)};
    for (const std::optional<QString>& candidate : candidates) {
        if (!candidate) continue;
        // host_path decides where the system reads it; a name it matches to another entry, or
        // a link on the way, makes it another file.
        const Result<QString> back = host_path(*candidate);
        if (back && resolved_path(*back) == real) return candidate;
    }
    return std::nullopt;
}

bool file_exists(const QString& host_path) { return open_regular_file(host_path, FileUse::Read).ok(); }

bool file_exists(const DriveMapper& drives, const QString& windows_path) {
    const Result<QString> host = drives.host_path(windows_path);
    return host && file_exists(*host);
}

bool DriveMapper::exists(const QString& windows_path) const {
    Result<QString> host = host_path(windows_path);
    return host && QFileInfo::exists(*host);
}

Result<QStringList> DriveMapper::list_files(const QString& windows_folder, const QString& pattern) const {
    Result<QString> folder = host_path(windows_folder);
    if (!folder) return folder.failure();
    const QDir dir(*folder);
    if (!dir.exists()) return QStringList{};
    QStringList names;
    // Name filters ignore case unless told otherwise, as Windows does.
    const QFileInfoList entries = dir.entryInfoList({pattern}, QDir::Files);
    for (const QFileInfo& entry : entries) {
        if (stays_in_root(root_, entry.absoluteFilePath())) names << entry.fileName();
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

Result<QStringList> DriveMapper::list_folders(const QString& windows_folder) const {
    Result<QString> folder = host_path(windows_folder);
    if (!folder) return folder.failure();
    const QFileInfo info(*folder);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable()) {
        return fail(QStringLiteral("無法讀取資料夾：%1").arg(windows_folder), ErrorKind::Unreadable);
    }
    QStringList names;
    for (const QFileInfo& entry : QDir(*folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (stays_in_root(root_, entry.absoluteFilePath())) names << entry.fileName();
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QList<QChar> DriveMapper::drive_letters() const {
    QList<QChar> letters;
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        const QFileInfo info(drive_folder(QChar(c)));
        if (info.isDir() && stays_in_root(root_, info.absoluteFilePath())) letters << QChar(c);
    }
    return letters;
}

}  // namespace kavo
