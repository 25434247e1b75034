/*
 * Saves a host's two stores as one JSON object and brings them back. host_state gathers the object
 * and write_host_state puts it on disk; at a start read_host_state checks the file's size, syntax
 * and format number before restore_host_state hands each part to its store. The state_ functions
 * at the end read single values strictly, failing where Qt's own conversions would quietly give a
 * default.
 */
#include "kavo-quote-server/host_state.h"

#include "kavo-quote-server/exam_store.h"
#include "kavo-quote-server/message_store.h"
#include "platform/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace kavo {

namespace {

constexpr int kStateFormat = 1;
// Far above what a demo gathers; a larger file is no state of this server.
constexpr qint64 kMaxStateBytes = 256 * 1024 * 1024;

}  // namespace

QString host_state_path(const QString& data_root, quint16 port) {
    // The port in the name keeps hosts under the same data root from overwriting each other's
    // state.
    return QDir(data_root).filePath(QStringLiteral("kavo-quote-server/host-%1.json").arg(port));
}

Result<std::optional<QJsonObject>> read_host_state(const QString& path) {
    QFile file(path);
    // A missing file is a success without a value, so a first start can be told from a file that
    // cannot be read.
    if (!file.exists()) return std::optional<QJsonObject>();
    if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    // Checked before readAll, so that an oversized file is never loaded into memory.
    if (file.size() > kMaxStateBytes) return fail(QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(kMaxStateBytes));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        return fail(QStringLiteral("%1 is no JSON: %2 at byte %3").arg(path, error.errorString()).arg(error.offset));
    }
    if (!document.isObject()) return fail(QStringLiteral("%1 holds no object").arg(path));
    const QJsonObject state = document.object();
    // toInt gives 0 for a missing member or one that is no number, so such a file is refused here
    // as well.
    if (state.value(QStringLiteral("format")).toInt() != kStateFormat) {
        return fail(QStringLiteral("%1 is not of format %2").arg(path).arg(kStateFormat));
    }
    return std::optional<QJsonObject>(state);
}

Status write_host_state(const QString& path, const QJsonObject& state) {
    const QString folder = QFileInfo(path).absolutePath();
    // Only a folder made here is narrowed to its owner; one that already exists keeps its
    // permissions.
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder)) return fail(QStringLiteral("cannot make the folder %1").arg(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return write_private_file(path, QJsonDocument(state).toJson(QJsonDocument::Indented));
}

// The member names must match those that read_host_state and restore_host_state look up, or the
// saved file is refused when it is read back.
QJsonObject host_state(const ExamStore& exams, const MessageStore& messages) {
    return {{QStringLiteral("format"), kStateFormat},
            {QStringLiteral("exams"), exams.saved()},
            {QStringLiteral("messages"), messages.saved()}};
}

Status restore_host_state(const QJsonObject& state, ExamStore& exams, MessageStore& messages) {
    const QJsonValue exam_part = state.value(QStringLiteral("exams"));
    const QJsonValue message_part = state.value(QStringLiteral("messages"));
    if (!exam_part.isObject()) return fail(QStringLiteral("no object \"exams\""));
    if (!message_part.isObject()) return fail(QStringLiteral("no object \"messages\""));
    // The exams are restored into a copy, which also keeps the store's own source of today's date.
    // The messages come second and in place, because nothing after them can fail; exams is
    // replaced only when both have succeeded. This relies on messages.restore leaving its store
    // unchanged when it fails.
    ExamStore exams_read = exams;
    if (Status done = exams_read.restore(exam_part.toObject()); !done) return done;
    if (Status done = messages.restore(message_part.toObject()); !done) return done;
    exams = std::move(exams_read);
    return {};
}

// A missing member reads as undefined and fails like one of a wrong type; an empty text is
// accepted.
Result<QString> state_text(const QJsonObject& object, const char* member) {
    const QJsonValue value = object.value(QLatin1String(member));
    if (!value.isString()) return fail(QStringLiteral("\"%1\" is no text").arg(QLatin1String(member)));
    return value.toString();
}

Result<int> state_number(const QJsonObject& object, const char* member) {
    const QJsonValue value = object.value(QLatin1String(member));
    const double number = value.toDouble();
    if (!value.isDouble() || std::abs(number) > 1e9 || number != std::floor(number)) {
        return fail(QStringLiteral("\"%1\" is no whole number").arg(QLatin1String(member)));
    }
    return int(number);
}

Result<QJsonArray> state_array(const QJsonObject& object, const char* member) {
    const QJsonValue value = object.value(QLatin1String(member));
    if (!value.isArray()) return fail(QStringLiteral("\"%1\" is no list").arg(QLatin1String(member)));
    return value.toArray();
}

// Without a count a list of any length passes, even an empty one. With a count of 11, a list of 10
// fails before its elements are looked at.
Result<QStringList> state_texts(const QJsonValue& value, const QString& what, std::optional<int> count) {
    if (!value.isArray()) return fail(QStringLiteral("%1 is no list").arg(what));
    const QJsonArray array = value.toArray();
    if (count && array.size() != *count) return fail(QStringLiteral("%1 has not %2 texts").arg(what).arg(*count));
    QStringList texts;
    for (const QJsonValue& v : array) {
        if (!v.isString()) return fail(QStringLiteral("%1 holds a value that is no text").arg(what));
        texts.append(v.toString());
    }
    return texts;
}

}  // namespace kavo
