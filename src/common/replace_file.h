#pragma once
// The one way the system replaces a file whole: the new bytes go to a temporary file beside it,
// named "<file>.tmp-" and eight hex digits, which is renamed over the file once they are all
// there. A save holds an advisory lock on its temporary file until the rename, so a temporary
// file without one was left by a save that was killed: the next save of the same file removes
// it, and start-up removes those of the folders the program writes. In common/, not platform/,
// because the text files of common/ are written through it.

#include "common/result.h"

#include <QString>

namespace kavo {

class ReplacementFile {
public:
    // A new temporary file beside `target`, open for reading and writing, locked, with `mode`
    // (less the umask) from its creation; the temporary files that earlier saves of `target` left
    // are removed first. Fails with "無法寫入檔案：<target>（<reason>）".
    static Result<ReplacementFile> create(const QString& target, unsigned mode);
    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    // Removes the temporary file unless it took the target's place.
    ~ReplacementFile();

    int fd() const { return fd_; }
    const QString& path() const { return path_; }
    const QString& target() const { return target_; }

    // Closes the written file (a failing close fails, as a write would) and renames it over the
    // target, still locked. Nothing of it is left after a failure.
    Status commit();

private:
    ReplacementFile(QString target, QString path, int fd) : target_(std::move(target)), path_(std::move(path)), fd_(fd) {}
    QString target_;
    QString path_;  // empty once it took the target's place, or moved from
    int fd_ = -1;
};

// Whether `file_name` names a temporary file of a save of `target_name` (names without folders).
bool is_replacement_of(const QString& file_name, const QString& target_name);

// Removes the temporary files in `folder`, not in its subfolders, that killed saves left: regular
// files named as a save names them that no save under way holds. The number removed.
int remove_left_replacements(const QString& folder);

}  // namespace kavo
