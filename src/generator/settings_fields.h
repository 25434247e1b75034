#pragma once
// What the generator's and the sniper's settings files share: a settings line is a table of
// fields, each a member of the window's settings written as text, as a check box "0"/"1" or as
// the order route; one table serves the writer and the reader. Then the condition rows, as a
// grid's row count followed by each row's token line and text.

#include "common/result.h"
#include "generator/condition_grid.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <type_traits>

namespace kavo {

// A settings line as a file holds it: the values of its first `fields` fields. A line shorter
// than the window's restores the fields it has; the others keep the window's values.
template <class Values>
struct StoredSettingsLine {
    Values values;
    int fields = 0;
};

namespace settings_file {

inline constexpr int kMaxFields = 200;
inline constexpr int kMaxRowTokens = 200;

// A text, a check box "0"/"1", and the order route, which stores "0" for the system's own route.
enum class FieldKind { Text, Check, Route };

template <class Values>
struct Field {
    int number;  // its place in the line, from 1
    FieldKind kind;
    QString* (*text)(Values&);
    bool* (*flag)(Values&);
};

// The member reached through `Path` (one member pointer, or a frame's and then its member's).
template <class Values, auto... Path>
constexpr Field<Values> field(int number) {
    using Value = std::remove_cvref_t<decltype((std::declval<Values&>() .* ... .* Path))>;
    if constexpr (std::is_same_v<Value, bool>) {
        return {number, FieldKind::Check, nullptr, [](Values& v) { return &(v .* ... .* Path); }};
    } else {
        static_assert(std::is_same_v<Value, QString>);
        return {number, FieldKind::Text, [](Values& v) { return &(v .* ... .* Path); }, nullptr};
    }
}

template <class Values, auto Member>
constexpr Field<Values> route_field(int number) {
    return {number, FieldKind::Route, nullptr, [](Values& v) { return &(v.*Member); }};
}

// A field's place is its row in the table and nothing else.
template <class Values, size_t N>
constexpr bool numbered_in_order(const std::array<Field<Values>, N>& fields) {
    for (size_t i = 0; i < N; ++i) {
        if (fields[i].number != int(i) + 1) return false;
    }
    return true;
}

template <class Values>
QString value_text(const Field<Values>& f, Values& values) {
    switch (f.kind) {
    case FieldKind::Text: return *f.text(values);
    case FieldKind::Check: return *f.flag(values) ? QStringLiteral("1") : QStringLiteral("0");
    case FieldKind::Route: return *f.flag(values) ? QStringLiteral("0") : QStringLiteral("1");
    }
    return {};
}

template <class Values, size_t N>
QString line_text(const std::array<Field<Values>, N>& fields, Values values) {
    QStringList out;
    for (const Field<Values>& f : fields) out << value_text(f, values);
    return out.join(u'|');
}

// «「x|y」含有 | ~ ～ 或 " 字元，無法存檔!!»
QString refused_text(const QString& text);
// The first text field the file could not carry, as refused_text says it.
template <class Values, size_t N>
std::optional<QString> line_refusal(const std::array<Field<Values>, N>& fields, Values values,
                                    std::optional<QString> (*refusal)(const QString&)) {
    for (const Field<Values>& f : fields) {
        if (f.kind == FieldKind::Text && refusal(*f.text(values))) return refused_text(*f.text(values));
    }
    return std::nullopt;
}
// The same for a grid's rows: each token and the text stand alone in the file.
std::optional<QString> rows_refusal(const QList<ConditionRow>& rows, std::optional<QString> (*refusal)(const QString&));

// «設定檔格式錯誤：<what>»
QString damaged(const QString& what);
std::optional<double> whole_number(const QString& text);
std::optional<bool> check_state(const QString& text);

template <class Values>
using MaybeStoredLine = std::optional<StoredSettingsLine<Values>>;

// An empty line stores nothing; a check box that is neither "0" nor "1" refuses the file.
template <class Values, size_t N>
Result<MaybeStoredLine<Values>> read_line(const std::array<Field<Values>, N>& fields, const QString& line, int line_number) {
    if (line.isEmpty()) return MaybeStoredLine<Values>();
    const QStringList parts = line.split(u'|');
    if (parts.size() > kMaxFields) {
        return fail(damaged(QStringLiteral("第 %1 行超過 %2 個欄位").arg(line_number).arg(kMaxFields)));
    }
    StoredSettingsLine<Values> stored;
    stored.fields = int(qMin<qsizetype>(parts.size(), qsizetype(N)));
    for (int i = 0; i < stored.fields; ++i) {
        const Field<Values>& f = fields[size_t(i)];
        const QString& part = parts[i];
        switch (f.kind) {
        case FieldKind::Text: *f.text(stored.values) = part; break;
        case FieldKind::Route: *f.flag(stored.values) = part == u"0"; break;
        case FieldKind::Check: {
            const std::optional<bool> state = check_state(part);
            if (!state) {
                return fail(damaged(QStringLiteral("第 %1 行第 %2 欄「%3」不是 0 或 1").arg(line_number).arg(f.number).arg(part)));
            }
            *f.flag(stored.values) = *state;
            break;
        }
        }
    }
    return MaybeStoredLine<Values>(std::move(stored));
}

template <class Values, size_t N>
void restore(const std::array<Field<Values>, N>& fields, const MaybeStoredLine<Values>& stored, Values& into) {
    if (!stored) return;
    Values from = stored->values;
    for (int i = 0; i < stored->fields && i < int(N); ++i) {
        const Field<Values>& f = fields[size_t(i)];
        if (f.text) {
            *f.text(into) = *f.text(from);
        } else {
            *f.flag(into) = *f.flag(from);
        }
    }
}

// A text line of one token: "1" and the line.
void append_text_line(QStringList& items, const QString& line);
// The grid's row count and its rows, each as its token line and its text.
void append_rows(QStringList& items, const QList<ConditionRow>& rows);

// One grid's rows from lines[next..], `next` moved past them: the count, at most the kind's
// capacity, then each row's token line and text. Refused: a count that is no number, rows cut
// off, a text the file could not carry, a row of more than 200 tokens, and (when `paired`) a row
// whose tokens and texts do not pair.
Result<QList<ConditionRow>> read_rows(const QList<TokenLine>& lines, qsizetype& next, const QString& grid_name,
                                      GridKind kind, bool paired);

}  // namespace settings_file
}  // namespace kavo
