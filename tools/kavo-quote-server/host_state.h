#pragma once
// What a host of the demo server keeps across a restart: its examination data and its messages,
// in a file of its own port under the data root, replaced whole after every change. Without it a
// restarted server would number the messages from the samples' again, and every receiver, which
// asks only for numbers above the highest it holds, would never see them.

#include "common/result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace kavo {

class ExamStore;
class MessageStore;

// <data root>/kavo-quote-server/host-<port>.json
QString host_state_path(const QString& data_root, quint16 port);

// The file as last saved; nothing when there is none yet. Fails on a file that is not one.
Result<std::optional<QJsonObject>> read_host_state(const QString& path);
// Replaces the file whole (a temporary file renamed over it), readable by its owner only: it
// holds the teachers' passwords.
Status write_host_state(const QString& path, const QJsonObject& state);

QJsonObject host_state(const ExamStore& exams, const MessageStore& messages);
// Both stores take the state, or neither changes.
Status restore_host_state(const QJsonObject& state, ExamStore& exams, MessageStore& messages);

// Reading the state's parts: each fails, naming the member, on a value of another type.
Result<QString> state_text(const QJsonObject& object, const char* member);
Result<int> state_number(const QJsonObject& object, const char* member);
Result<QJsonArray> state_array(const QJsonObject& object, const char* member);
// An array of texts, of exactly `count` when it is given.
Result<QStringList> state_texts(const QJsonValue& value, const QString& what, std::optional<int> count = {});

}  // namespace kavo
