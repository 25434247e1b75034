#pragma once
// Files that must survive a full disk, a killed program and a power cut: a whole file is either
// the old one or the new one, and a reported success means the bytes are on the disk.

#include "common/replace_file.h"
#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace kavo {

// Replaces `path` with `bytes`, readable and writable by the owner only. The bytes go to a new
// temporary file beside it that is owner-only from its creation; every byte is checked and
// flushed before the rename, and the folder is flushed after it. A failure before the rename
// leaves the old file untouched; the temporary file is gone after any failure.
Status write_private_file(const QString& path, const QByteArray& bytes);

// Flushes a file, or a folder's entries, to the disk.
Status sync_path(const QString& path);

// Flushes every file and folder under `folder`, and the folder itself; symbolic links are not
// followed.
Status sync_tree(const QString& folder);

// A file that a library writes by name (a workbook, a PDF): it is written under a new temporary
// name beside `target` and takes the target's place only when commit() succeeds, so a failed write
// leaves neither a partial file nor a damaged old one. The temporary file goes when this does,
// unless it was committed.
class PendingFile {
public:
    static Result<PendingFile> create(const QString& target);
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&&) = delete;
    PendingFile(const PendingFile&) = delete;
    ~PendingFile();

    const QString& temp_path() const { return file_->path(); }
    const QString& target() const { return file_->target(); }
    // Flushes the written file, renames it over the target and flushes the folder.
    Status commit();

private:
    explicit PendingFile(std::unique_ptr<ReplacementFile> file) : file_(std::move(file)) {}
    std::unique_ptr<ReplacementFile> file_;
};

}  // namespace kavo
