#pragma once
// Files that must survive a full disk, a killed program and a power cut: a whole file is either
// the old one or the new one, and a reported success means the bytes are on the disk.

#include "common/result.h"

#include <QByteArray>
#include <QString>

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

}  // namespace kavo
