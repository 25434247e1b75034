#pragma once
// The value built-ins that read item files: item n as a number (fn::ReadFile), the position of the
// n-th item equal to a text (fn::FindData) and the number of items (fn::DataCount). Files are found
// through the runtime's drives only; a file that is missing, outside the drives or unreadable reads
// as having no items.

#include "common/result.h"
#include "strategy/program/payload_codec.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <variant>

namespace kavo {

struct FileCall {
    std::variant<std::monostate, payload::ReadFile<>, payload::FindData<>> list;  // fn::ReadFile, fn::FindData
    QString path;  // fn::DataCount: the one text
};

bool is_file_value(int code);
FileCall decode_file_call(int code, QStringView token);
bool evaluate_file_call(StrategyRuntime& rt, const FileCall& call, float& out, Error& error);

// The operations under them, on a file in the system's form ("c:\data\a.txt").
QString read_file_line(const StrategyRuntime& rt, const QString& path, float n);  // "-99999" when none
float find_file_line(const StrategyRuntime& rt, const QString& path, float n, const QString& text);
int16_t count_file_lines(const StrategyRuntime& rt, const QString& path);

}  // namespace kavo
