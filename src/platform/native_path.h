#pragma once
// Paths for the POSIX file calls, in the encoding Qt itself opens files with.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kavo {

inline QByteArray native_path(const QString& path) { return QFile::encodeName(path); }

}  // namespace kavo
