/*
 * Normalises the numbers of marks, keeps the marks in one list per bar and renders a mark as
 * slash-separated text. Numbers are normalised when built and colours keep their spelling, so
 * append and find can compare whole records with ==. The table stays empty until the first append
 * within range sizes it for all bars. The text form serves here only the message that refuses a
 * mark on a full bar.
 */
#include "strategy/runtime/action_log.h"

#include "common/basic_number.h"
#include "strategy/program/function_codes.h"
#include "strategy/runtime/run_error.h"

#include <QStringList>
#include <algorithm>

namespace kavo {

// Going through the text gives the double nearest the printed digits: 0.1f is kept as 0.1, not as
// 0.10000000149. The zero test also holds for -0, which is thus printed as 0.
MarkNumber::MarkNumber(float v) {
    if (!std::isfinite(v)) {
        value = v;
        return;
    }
    // A finite Single's text always reads back.
    value = read_number(single_text(v == 0 ? 0.0f : v)).value_or(0.0);
}

MarkColour MarkColour::of_number(int32_t number) { return {uint32_t(number) & 0xFFFFFFu, QString::number(number)}; }

MarkColour MarkColour::of_text(const QString& text) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    // The range takes signed and unsigned spellings of 32 bits: "-1" and "4294967295" both draw
    // 0xFFFFFF.
    if (!ok || v < INT32_MIN || v > UINT32_MAX) return {std::nullopt, text};
    return {uint32_t(v) & 0xFFFFFFu, text};
}

namespace {

QString escape_record_text(const QString& text) {
    QString out = text;
    // Percent signs go first, as the next replacement adds its own: "a/b" becomes "a%2Fb", where
    // the other order would give "a%252Fb".
    out.replace(u'%', QStringLiteral("%25"));
    out.replace(u'/', QStringLiteral("%2F"));
    return out;
}

// A number of a record's text: the text its value was read from.
QString number_field(const MarkNumber& n) { return single_text(float(n.value)); }

QString figure_text(const FigureRecord& f) {
    auto n = number_field;
    auto i = [](int v) { return QString::number(v); };
    const QString pen = i(f.pen_width) + u'/' + i(f.pen_style) + u'/' + i(f.colour);
    switch (f.code) {
        case fn::DrawText:
            return QStringList{QStringLiteral("2"), n(f.x1), n(f.y1), escape_record_text(f.text), i(f.font_size), i(f.bold),
                               i(f.italic), escape_record_text(f.font), i(f.colour)}
                .join(u'/');
        case fn::DrawLine:
            return QStringList{QStringLiteral("3"), n(f.x1), n(f.y1), n(f.x2), n(f.y2), i(f.extend1), i(f.extend2), pen}.join(u'/');
        case fn::DrawRectangle:
            return QStringList{QStringLiteral("4"), n(f.x1), n(f.y1), n(f.x2), n(f.y2), i(f.fill), pen}.join(u'/');
        case fn::DrawStepLine: return QStringList{QStringLiteral("5"), n(f.y1), n(f.y2), pen}.join(u'/');
        case fn::DrawCircle:
            return QStringList{QStringLiteral("6"), n(f.x1), n(f.y1), n(f.radius), n(f.angle1), n(f.angle2), i(f.shape), pen}.join(u'/');
        case fn::DrawEllipse:
            return QStringList{QStringLiteral("7"), n(f.x1), n(f.y1), n(f.radius), n(f.angle1), n(f.angle2), n(f.ratio), i(f.shape), pen}
                .join(u'/');
        case fn::DrawBarLine: return QStringList{QStringLiteral("8"), n(f.y1), n(f.y2), i(f.fill), i(f.colour)}.join(u'/');
        default: return QString();
    }
}

struct RecordText {
    QString operator()(const TextMarkRecord& r) const {
        return QStringLiteral("1/") + r.colour.written + u'/' + r.position + u'/' + r.text;
    }
    QString operator()(const BarColourRecord& r) const {
        return QStringList{QStringLiteral("9"), r.body.written, r.outline, r.outline_colour.written, r.wick.written}.join(u'/');
    }
    QString operator()(const FigureRecord& r) const { return figure_text(r); }
};

}  // namespace

QString action_record_text(const ActionRecord& record) { return std::visit(RecordText{}, record); }

bool ActionLog::find(int bar, const ActionRecord& record) const {
    if (!bar_in_range(bar)) return false;
    const auto& r = records(bar);
    return std::find(r.begin(), r.end(), record) != r.end();
}

Status ActionLog::append(int bar, ActionRecord record) {
    if (!bar_in_range(bar)) return run_error(RunFault::Subscript, QStringLiteral("a chart mark at bar %1, outside the bar table").arg(bar));
    // One entry more than the capacity, as bar numbers run from 0 to kBarCapacity inclusive.
    if (records_.empty()) records_.resize(size_t(kBarCapacity) + 1);
    auto& r = records_[size_t(bar)];
    // Tested before the limit, so repeating a mark on a full bar succeeds and changes nothing.
    if (std::find(r.begin(), r.end(), record) != r.end()) return {};
    if (int(r.size()) >= kActionRecordsLast)
        return run_error(RunFault::Subscript, QStringLiteral("a 51st chart mark on bar %1: ").arg(bar) + action_record_text(record));
    r.push_back(std::move(record));
    return {};
}

void ActionLog::clear() {
    // The table itself keeps its size, so the next append need not make it again.
    for (auto& r : records_) r.clear();
}

}  // namespace kavo
