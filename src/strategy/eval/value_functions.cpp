#include "strategy/eval/value_functions.h"

#include "common/basic_number.h"
#include "strategy/eval/indicators.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/token_payload.h"

#include <cmath>

namespace kavo {

namespace {

constexpr float kMaxStart = -100000000.0f;
constexpr float kMinStart = 100000000.0f;
constexpr int kDayPlaneLimitState = 22;
constexpr int kDayPlaneForeignNet = 7;
constexpr int kDayPlaneTrustNet = 8;

bool fault(Error& error, RunFault f, const QString& detail) {
    error = run_error(f, detail);
    return false;
}

// 0 to 9 the minute slots of D to M, 10 to 12 the day, week and month windows; -1 outside A to M.
int window_of_letter(QChar letter) {
    const std::optional<int> number = period_number(letter);
    if (!number) return -1;
    return *number <= kLongWindows ? kMinuteSlots + *number - 1 : *number - 4;
}

VariableRef slot_ref(std::optional<double> slot_code, QStringView field) {
    VariableRef ref;
    ref.text = field.toString();
    if (!slot_code) return ref;
    const std::optional<int32_t> code = to_int32(*slot_code);
    if (!code || *code - kVariableNumberBase < 0 || *code - kVariableNumberBase >= kNumericSlots) return ref;
    ref.kind = VariableRef::Kind::Slot;
    ref.slot = *code - kVariableNumberBase;
    return ref;
}

VariableRef variable_ref(QStringView token) {
    const VariableFieldRef field = variable_field(token);
    if (field.numeric) return slot_ref(field.slot_code, token_field(token, 4, 3));
    return {VariableRef::Kind::Declared, 0, field.declared};
}

bool read_ref(const StrategyRuntime& rt, const VariableRef& ref, float& out, Error& error) {
    switch (ref.kind) {
    case VariableRef::Kind::Slot: out = rt.variables.numeric[ref.slot]; return true;
    case VariableRef::Kind::BadSlot:
        return fault(error, RunFault::Subscript, QStringLiteral("\"%1\" names no numeric variable").arg(ref.text));
    case VariableRef::Kind::Declared: {
        const Result<float> value = find_named_value(rt.variables, ref.text);
        if (!value) {
            error = value.failure();
            return false;
        }
        out = *value;
        return true;
    }
    }
    return false;
}

bool check_position(int position, int lowest, Error& error) {
    if (position >= lowest && position <= kNewestPosition) return true;
    return fault(error, RunFault::Subscript, QStringLiteral("window position %1").arg(position));
}

bool store_single(double value, float& out, Error& error) {
    const std::optional<float> single = checked_single(value);
    if (!single) return fault(error, RunFault::Overflow, QStringLiteral("%1 does not fit a single").arg(double_text(value)));
    out = *single;
    return true;
}

ValueOperand::Form decode_literal(QStringView token) {
    const QString text = number_literal_field(token).toString();
    const std::optional<double> number = read_number(text);
    if (!number) return ValueOperand::Failure{RunFault::TypeMismatch, QStringLiteral("\"%1\" is not a number").arg(text)};
    const std::optional<float> single = checked_single(*number);
    if (!single) return ValueOperand::Failure{RunFault::Overflow, QStringLiteral("%1 does not fit a single").arg(text)};
    return ValueOperand::Constant{*single};
}

ValueOperand::Form decode_round(QStringView token) {
    const RoundPayload payload = round_payload(token);
    VariableRef ref = payload.slot_code ? slot_ref(payload.slot_code, token_field(token, 4, 3))
                                        : VariableRef{VariableRef::Kind::Declared, 0, payload.declared};
    return ValueOperand::RoundOf{ref, payload.decimals};
}

ValueOperand::Form decode_bar_series(int code, QStringView token) {
    using Kind = ValueOperand::BarSeries::Kind;
    ValueOperand::BarSeries s;
    s.offset = decode_int_arg(token_field(token, 4, 1));
    s.name = bar_series_name(token).toString();
    s.letter = period_letter(token);
    s.window = window_of_letter(s.letter);
    s.kind = code == fn::Change ? Kind::Change : code == fn::ChangePercent ? Kind::ChangePercent : Kind::Plane;
    // The planes of the minute and of the long windows.
    switch (code) {
    case fn::OpenPrice: s.minute_plane = 1, s.long_plane = 1; break;
    case fn::HighPrice: s.minute_plane = 2, s.long_plane = 2; break;
    case fn::LowPrice: s.minute_plane = 3, s.long_plane = 3; break;
    case fn::Volume: s.minute_plane = 7, s.long_plane = 5; break;
    default: s.minute_plane = 4, s.long_plane = 4;  // the close, also of Change and Change %
    }
    return s;
}

ValueOperand::Form decode_long_figure(int code, QStringView token) {
    struct Figure {
        bool letter_choice;  // day, week or month by the period letter; otherwise always the day
        int plane;
    };
    const Figure figure = [code]() -> Figure {
        switch (code) {
        case fn::Turnover: return {true, 6};
        case fn::BidVolume: return {false, 13};
        case fn::AskVolume: return {false, 14};
        case fn::MarginBalance: return {false, 15};
        case fn::ShortBalance: return {false, 16};
        case fn::DayTradeVolume: return {false, 17};
        case fn::PriceEarnings: return {false, 18};
        case fn::TurnoverRate: return {false, 19};
        case fn::ForeignNet: return {true, 7};
        case fn::TrustNet: return {true, 8};
        case fn::DealerNet: return {true, 9};
        case fn::ForeignHoldings: return {false, 20};
        case fn::ForeignHoldingRatio: return {false, 21};
        case fn::ForeignOffset: return {true, 10};
        case fn::TrustOffset: return {true, 11};
        default: return {true, 12};  // the dealers' offset
        }
    }();
    ValueOperand::LongFigure f;
    f.offset = decode_int_arg(token_field(token, 4, 1));
    f.plane = figure.plane;
    if (!figure.letter_choice) {
        f.window = int(LongWindow::Day);
    } else {
        const QChar letter = period_letter(token);
        f.window = letter == u'A' ? 0 : letter == u'B' ? 1 : letter == u'C' ? 2 : -1;
    }
    return f;
}

ValueOperand::Form decode_institutional(QStringView token) {
    const InstitutionalRangePayload payload = institutional_range_payload(token);
    ValueOperand::InstitutionalRange r;
    r.foreign = payload.foreign;
    if (const std::optional<double> number = read_number(payload.days)) {
        r.days = *number;
    } else if (payload.days.startsWith(u'V')) {
        r.days_variable.text = payload.days;
        const int slot = payload.days.back().unicode() - 97;
        if (slot >= 0 && slot < kNumericSlots) {
            r.days_variable.kind = VariableRef::Kind::Slot;
            r.days_variable.slot = slot;
        }
    } else {
        r.days = 1;
    }
    return r;
}

ValueOperand::Form decode_extreme(int code, QStringView token) {
    using Group = ValueOperand::Extreme::Group;
    const VariableListPayload payload = variable_list_payload(token);
    ValueOperand::Extreme e;
    e.max = code == fn::Max;
    for (const QString& text : variable_list_groups(payload.list)) {
        Group g;
        g.text = text;
        if (const std::optional<double> number = read_number(text)) {
            const std::optional<int32_t> slot = to_int32(*number);
            g.kind = slot && *slot >= 0 && *slot < kNumericSlots ? Group::Kind::Slot : Group::Kind::BadSlot;
            g.slot = slot.value_or(0);
        }
        e.groups.push_back(g);
    }
    if (payload.declared_names) e.names = hash_pieces(*payload.declared_names);
    return e;
}

// A length field: a number, "#" the next declared piece, or a numeric variable named by one
// letter. Average Volume takes the second letter after a leading "V", Average Price and the KD
// codes the last one after "V", and these count any other field as 1; the others always take the
// last letter. All but Average Volume and the KD codes trim the field first.
ValueOperand::Indicator::Length decode_length(int code, const QString& raw) {
    using Length = ValueOperand::Indicator::Length;
    Length l;
    const bool v_letter_only =
        code == fn::AverageVolume || code == fn::AveragePrice || code == fn::KdK || code == fn::KdD || code == fn::KdCross;
    const bool trimmed = !v_letter_only || code == fn::AveragePrice;
    const bool always_letter = !v_letter_only;
    const QString field = trimmed ? raw.trimmed() : raw;
    l.text = field;
    if (const std::optional<double> number = read_number(field)) {
        l.number = *number;
        return l;
    }
    if (field.startsWith(u'#')) {
        l.kind = Length::Kind::Piece;
        return l;
    }
    QChar letter;
    if (always_letter) {
        if (!field.isEmpty()) letter = field.back();
    } else if (field.startsWith(u'V')) {
        if (code != fn::AverageVolume) letter = field.back();
        else if (field.size() >= 2) letter = field[1];
    } else {
        return l;  // 1
    }
    const int slot = letter.isNull() ? -1 : letter.unicode() - 97;
    l.kind = slot >= 0 && slot < kNumericSlots ? Length::Kind::Slot : Length::Kind::BadSlot;
    l.slot = slot;
    return l;
}

ValueOperand::Form decode_indicator(int code, QStringView token) {
    const IndicatorPayload payload = indicator_payload(code, token);
    ValueOperand::Indicator a;
    a.offset = decode_int_arg(token_field(token, 4, 1));
    a.window_code = period_number(period_letter(token)).value_or(0);
    a.exponential = payload.exponential;
    a.length_count = payload.field_count;
    for (int i = 0; i < payload.field_count; ++i) a.lengths[size_t(i)] = decode_length(code, payload.fields[size_t(i)]);
    a.names = declared_names_text(token);
    return a;
}

ValueOperand::Form decode_form(int code, QStringView token) {
    switch (code) {
    case fn::Number: return decode_literal(token);
    case fn::Yes: return ValueOperand::Constant{1.0f};
    case fn::No: return ValueOperand::Constant{0.0f};
    case fn::Int: return ValueOperand::IntOf{variable_ref(token)};
    case fn::Round: return decode_round(token);
    case fn::OpenPrice:
    case fn::HighPrice:
    case fn::LowPrice:
    case fn::ClosePrice:
    case fn::Change:
    case fn::ChangePercent:
    case fn::Volume: return decode_bar_series(code, token);
    case fn::Turnover:
    case fn::BidVolume:
    case fn::AskVolume:
    case fn::MarginBalance:
    case fn::ShortBalance:
    case fn::DayTradeVolume:
    case fn::PriceEarnings:
    case fn::TurnoverRate:
    case fn::ForeignNet:
    case fn::TrustNet:
    case fn::DealerNet:
    case fn::ForeignHoldings:
    case fn::ForeignHoldingRatio:
    case fn::ForeignOffset:
    case fn::TrustOffset:
    case fn::DealerOffset: return decode_long_figure(code, token);
    case fn::InstitutionalRange: return decode_institutional(token);
    case fn::LimitUp:
    case fn::LimitDown:
    case fn::LimitUpUnheld:
    case fn::LimitStateTwo: {
        const float state = code == fn::LimitUp ? 4 : code == fn::LimitDown ? 5 : code == fn::LimitUpUnheld ? 1 : 2;
        return ValueOperand::LimitState{decode_int_arg(token_field(token, 4, 1)), state};
    }
    case fn::Max:
    case fn::Min: return decode_extreme(code, token);
    case fn::Abs: return ValueOperand::AbsOf{variable_ref(token)};
    case fn::AverageVolume:
    case fn::AveragePrice:
    case fn::AverageCross:
    case fn::KdK:
    case fn::KdD:
    case fn::KdCross:
    case fn::MacdFast:
    case fn::MacdSlow:
    case fn::MacdCross:
    case fn::MacdFastLevel:
    case fn::Mtm:
    case fn::MtmAverage:
    case fn::MtmCross: return decode_indicator(code, token);
    default:
        // A code the evaluator reads but has no function for yet fails; one it never reads gives 0.
        if (operand_kind(code) == OperandKind::Number || operand_kind(code) == OperandKind::Text)
            return ValueOperand::NotAvailable{};
        return ValueOperand::Constant{0.0f};
    }
}

// Sum of the newest n day-window figures, the running sum rounded after every addition; n is cut
// to the window's count.
bool institutional_net_sum(const WindowView& day, bool foreign, int& n, float& out, Error& error) {
    if (day.count() < n) n = day.count();
    const int plane = foreign ? kDayPlaneForeignNet : kDayPlaneTrustNet;
    double sum = 0;
    for (int p = kNewestPosition + 1 - n; p <= kNewestPosition; ++p) {
        const std::optional<int32_t> whole = to_int32(sum + double(day.at(p, plane)));
        if (!whole) return fault(error, RunFault::Overflow, QStringLiteral("institutional sum"));
        sum = *whole;
    }
    out = float(sum);
    return true;
}

struct Evaluate {
    StrategyRuntime& rt;
    int code;
    float& out;
    Error& error;

    int16_t offset(const IntArg& arg) const { return int_arg_value(arg, rt.variables); }

    bool operator()(const ValueOperand::Constant& c) {
        out = c.value;
        return true;
    }
    bool operator()(const ValueOperand::Failure& f) { return fault(error, f.fault, f.detail); }
    bool operator()(const ValueOperand::NotAvailable&) {
        return fault(error, RunFault::NotAvailable, QStringLiteral("value code %1 has no calculator yet").arg(code_text(code)));
    }
    bool operator()(const ValueOperand::IntOf& v) {
        float value = 0;
        if (!read_ref(rt, v.ref, value, error)) return false;
        out = float(basic_int(value));
        return true;
    }
    bool operator()(const ValueOperand::AbsOf& v) {
        float value = 0;
        if (!read_ref(rt, v.ref, value, error)) return false;
        out = std::fabs(value);
        return true;
    }
    bool operator()(const ValueOperand::RoundOf& v) {
        float value = 0;
        if (!read_ref(rt, v.ref, value, error)) return false;
        if (!v.decimals) return fault(error, RunFault::TypeMismatch, QStringLiteral("the decimals of Round are not a digit"));
        const double scale = std::pow(10.0, *v.decimals);
        const QString text = format_number(double(value) * scale, QStringLiteral("0"));
        const std::optional<double> read = read_number(text);
        const std::optional<int32_t> whole = read ? to_int32(*read) : std::nullopt;
        if (!whole) return fault(error, RunFault::Overflow, QStringLiteral("Round of %1").arg(text));
        return store_single(double(*whole) / scale, out, error);
    }
    bool operator()(const ValueOperand::BarSeries& s) {
        using Kind = ValueOperand::BarSeries::Kind;
        int back = offset(s.offset);
        if (back == -1) {
            const Result<int16_t> named = find_named_int(rt.variables, s.name);
            if (!named) {
                error = named.failure();
                return false;
            }
            back = *named;
        }
        if (s.window < 0) return fault(error, RunFault::Subscript, QStringLiteral("period letter \"%1\"").arg(s.letter));
        const int position = kNewestPosition - back;
        if (!check_position(position, s.kind == Kind::Plane ? 0 : 1, error)) return false;
        const int plane = s.window >= kMinuteSlots ? s.long_plane : s.minute_plane;
        if (s.kind == Kind::Plane) {
            out = read_window(rt, {s.window, position, plane});
            return true;
        }
        const WindowView& view = window_view(rt, s.window);
        const double close = view.at(position, 4);
        const double before = view.at(position - 1, 4);
        if (s.kind == Kind::Change) return store_single(close - before, out, error);
        if (before <= 0) {
            out = -1.0f;
            return true;
        }
        return store_single((close - before) / before * 100, out, error);
    }
    bool operator()(const ValueOperand::LongFigure& f) {
        if (f.window < 0) {
            out = 0.0f;
            return true;
        }
        const int position = kNewestPosition - offset(f.offset);
        if (!check_position(position, 0, error)) return false;
        out = rt.windows.long_windows[f.window].at(position, f.plane);
        return true;
    }
    bool operator()(const ValueOperand::InstitutionalRange& r) {
        double days = 0;
        if (r.days) {
            days = *r.days;
        } else {
            float value = 0;
            if (!read_ref(rt, r.days_variable, value, error)) return false;
            days = value;
        }
        const std::optional<int16_t> n = to_int16(days);
        if (!n) return fault(error, RunFault::Overflow, QStringLiteral("%1 days").arg(double_text(days)));
        int count = *n;
        return institutional_net_sum(rt.windows.long_window(LongWindow::Day), r.foreign, count, out, error);
    }
    bool operator()(const ValueOperand::LimitState& s) {
        const int position = kNewestPosition - offset(s.offset);
        if (!check_position(position, 0, error)) return false;
        out = rt.windows.long_window(LongWindow::Day).at(position, kDayPlaneLimitState) == s.state ? 1.0f : 0.0f;
        return true;
    }
    bool operator()(const ValueOperand::Extreme& e) {
        using Group = ValueOperand::Extreme::Group;
        ArgumentParts& parts = rt.argument_parts;
        if (e.names) {
            if (Status s = store_hash_pieces(parts, *e.names); !s) {
                error = s.failure();
                return false;
            }
        }
        int cursor = 1;
        float running = e.max ? kMaxStart : kMinStart;
        for (const Group& g : e.groups) {
            float value = 0;
            switch (g.kind) {
            case Group::Kind::Slot: value = rt.variables.numeric[g.slot]; break;
            case Group::Kind::BadSlot:
                return fault(error, RunFault::Subscript, QStringLiteral("\"%1\" names no numeric variable").arg(g.text));
            case Group::Kind::Name: {
                if (cursor > kMaxArgumentParts) return fault(error, RunFault::Subscript, QStringLiteral("name %1").arg(cursor));
                const Result<float> named = find_named_value(rt.variables, parts.names[cursor++]);
                if (!named) {
                    error = named.failure();
                    return false;
                }
                value = *named;
                break;
            }
            }
            if (e.max ? value > running : value < running) running = value;
        }
        out = running;
        return true;
    }

    bool length(const ValueOperand::Indicator::Length& l, int& cursor, int& value) {
        using Kind = ValueOperand::Indicator::Length::Kind;
        double v = l.number;
        switch (l.kind) {
        case Kind::Number: break;
        case Kind::Piece:
            if (cursor > kMaxArgumentParts) return fault(error, RunFault::Subscript, QStringLiteral("piece %1").arg(cursor));
            v = rt.argument_parts.values[size_t(cursor++)];
            break;
        case Kind::Slot: v = rt.variables.numeric[l.slot]; break;
        case Kind::BadSlot:
            return fault(error, RunFault::Subscript, QStringLiteral("\"%1\" names no numeric variable").arg(l.text));
        }
        const std::optional<int16_t> whole = to_int16(v);
        if (!whole) return fault(error, RunFault::Overflow, QStringLiteral("length %1").arg(double_text(v)));
        value = *whole;
        return true;
    }
    template <class T>
    bool take(const Result<T>& r) {
        if (!r.ok()) {
            error = r.failure();
            return false;
        }
        out = float(*r);
        return true;
    }
    // A series entry after its calculator ran: the entry of the bar m bars back.
    bool entry(const Status& run, int m, float IndicatorPoint::*field) {
        if (!run.ok()) {
            error = run.failure();
            return false;
        }
        const int p = kNewestPosition - m;
        if (p < 0 || p > kSeriesLast) return fault(error, RunFault::Subscript, QStringLiteral("series entry %1").arg(p));
        out = rt.indicators.indicator_series[size_t(p)].*field;
        return true;
    }
    bool operator()(const ValueOperand::Indicator& a) {
        if (a.names) {
            if (Status s = split_brackets(rt, *a.names); !s) {
                error = s.failure();
                return false;
            }
        }
        int cursor = 1;
        int m = offset(a.offset);
        if (m == -1) {
            const std::optional<int16_t> piece = to_int16(rt.argument_parts.values[1]);
            if (!piece) return fault(error, RunFault::Overflow, QStringLiteral("declared bar offset"));
            m = *piece;
            cursor = 2;
        }
        std::array<int, 4> n{};
        for (int i = 0; i < a.length_count; ++i)
            if (!length(a.lengths[size_t(i)], cursor, n[size_t(i)])) return false;
        const PeriodWindows& w = rt.windows;
        IndicatorStores& s = rt.indicators;
        const int W = a.window_code;
        const int p = kNewestPosition - m;
        switch (code) {
        case fn::AverageVolume: return take(calc_avg_volume(w, W, m, n[0]));
        case fn::AveragePrice: return take(a.exponential ? calc_ema(w, W, m, n[0]) : calc_ma(w, W, m, n[0]));
        case fn::AverageCross:
            return take(a.exponential ? ema_cross(w, s, W, m, n[0], n[1]) : ma_cross(w, s, W, m, n[0], n[1]));
        case fn::KdK: return entry(calc_kd(w, s, W, m, n[0]), m, &IndicatorPoint::value1);
        case fn::KdD: return entry(calc_kd(w, s, W, m, n[0]), m, &IndicatorPoint::value2);
        case fn::KdCross: return take(kd_cross(w, s, W, m, n[0], p));
        case fn::MacdFast: return entry(calc_macd(w, s, W, m, n[0], n[1], n[2]), m, &IndicatorPoint::value1);
        case fn::MacdSlow: return entry(calc_macd(w, s, W, m, n[0], n[1], n[2]), m, &IndicatorPoint::value2);
        case fn::MacdCross: return take(macd_cross(w, s, W, m, n[0], n[1], n[2], p));
        case fn::MacdFastLevel: return take(macd_fast_level(w, s, W, m, n[0], n[1], n[2], n[3]));
        case fn::Mtm: return entry(calc_mtm(w, s, W, m, n[0], n[1]), m, &IndicatorPoint::value1);
        case fn::MtmAverage: return entry(calc_mtm(w, s, W, m, n[0], n[1]), m, &IndicatorPoint::value2);
        default: return take(mtm_cross(w, s, W, m, n[0], n[1], p));
        }
    }
};

}  // namespace

ValueOperand ValueOperand::decode(QStringView token) {
    ValueOperand operand;
    const std::optional<int> code = function_code(token);
    if (!code) {
        operand.form_ = Failure{RunFault::TypeMismatch, QStringLiteral("\"%1\" has no function code").arg(token.toString())};
        return operand;
    }
    operand.code_ = *code;
    operand.form_ = decode_form(*code, token);
    return operand;
}

std::optional<float> ValueOperand::constant() const {
    if (const Constant* c = std::get_if<Constant>(&form_)) return c->value;
    return std::nullopt;
}

std::optional<ValueOperand::WindowRead> ValueOperand::window_read() const {
    const BarSeries* s = std::get_if<BarSeries>(&form_);
    if (!s || s->kind != BarSeries::Kind::Plane || s->window < 0 || s->offset.slot >= 0) return std::nullopt;
    const int position = kNewestPosition - s->offset.constant;
    if (s->offset.constant < 0 || position < 0) return std::nullopt;
    return WindowRead{s->window, position, s->window >= kMinuteSlots ? s->long_plane : s->minute_plane};
}

bool evaluate_value(StrategyRuntime& rt, const ValueOperand& operand, float& out, Error& error) {
    return std::visit(Evaluate{rt, operand.code(), out, error}, operand.form());
}

Result<float> evaluate_operand(StrategyRuntime& rt, const ValueOperand& operand) {
    float out = 0;
    Error error;
    if (!evaluate_value(rt, operand, out, error)) return error;
    return out;
}

Result<float> evaluate_operand(StrategyRuntime& rt, QStringView token) {
    return evaluate_operand(rt, ValueOperand::decode(token));
}

}  // namespace kavo
