#pragma once
// What the fuzz targets share: the input as Qt types, a check of the properties the code under
// test promises, and a scratch folder of the process for the readers that take a file or a
// data base.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kavo_fuzz {

// Stops the run, naming the property, when it does not hold: libFuzzer keeps the input.
inline void require_at(bool holds, const char* property, const char* file, int line) {
    if (holds) return;
    std::fprintf(stderr, "%s:%d: does not hold: %s\n", file, line, property);
    std::abort();
}

}  // namespace kavo_fuzz

#define KAVO_FUZZ_REQUIRE(property) ::kavo_fuzz::require_at(bool(property), #property, __FILE__, __LINE__)

namespace kavo_fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Removed when the run ends normally; a crashed run leaves it in the temporary folder. In memory
// where the machine has a memory file system: the writers flush every file they replace.
inline const QString& scratch() {
    static const QString shm = QStringLiteral("/dev/shm");
    static const QString parent = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    static QTemporaryDir dir(parent + QStringLiteral("/kavo-fuzz-XXXXXX"));
    static const QString path = dir.path();
    KAVO_FUZZ_REQUIRE(dir.isValid());
    return path;
}

// A harness that cannot set up its files would only report noise.
inline void put_file(const QString& path, const QByteArray& content) {
    QFile file(path);
    KAVO_FUZZ_REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size());
}

}  // namespace kavo_fuzz
