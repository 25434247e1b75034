#include "strategy/program/token_payload.h"
#include "strategy/render/render_parts.h"

namespace kavo::render {

namespace {

// The indicators with a bar position, a period and their parameter fields.
struct IndicatorName {
    int code;
    const char16_t* name;
};
constexpr IndicatorName kIndicatorNames[] = {
    {fn::AverageCrossState, u"均線交叉狀態( "}, {fn::KdCrossState, u"KD交叉狀態( "},
    {fn::MacdCrossState, u"MACD交叉狀態( "},    {fn::MtmCrossState, u"MTM交叉狀態( "},
    {fn::AverageStep, u"均線步差( "},           {fn::KdJ, u"KD_J( "},
    {fn::MacdHistogram, u"MACD差柱( "},         {fn::Adxr, u"DMI_ADXR( "},
};

const char16_t* indicator_name(int code) {
    for (const IndicatorName& entry : kIndicatorNames) {
        if (entry.code == code) return entry.name;
    }
    return nullptr;
}

// The one-field members write their value without padding, so the name list may start inside
// the three characters ("9[abc"); it does not belong to the field.
QString parameter_field_text(RenderCall& call, QString field_text) {
    if (const qsizetype bracket = field_text.indexOf(u'['); bracket >= 0) field_text.truncate(bracket);
    // Variables stand here as letters, so 901 is a number and not Va.
    if (std::optional<QString> whole = whole_number_text(field_text)) return *whole;
    if (field_text.startsWith(u'#')) return call.next_name();
    return field_text.trimmed();
}

Result<QString> named_indicator_text(int code, const char16_t* name, RenderCall& call) {
    const QStringView token = call.token();
    Result<QString> prefix = call.bar_prefix(token, NameSource::Bracketed);
    if (!prefix) return prefix;
    const IndicatorPayload payload = indicator_payload(code, token);
    QString text = *prefix + (payload.exponential ? QStringLiteral("EMA步差( ") : QString::fromUtf16(name));
    for (int i = 0; i < payload.field_count; ++i) {
        if (i > 0) text += kComma;
        text += parameter_field_text(call, payload.fields[std::size_t(i)]);
    }
    return text + kClose;
}

Result<QString> signal_text(RenderCall& call) {
    if (Result<int> split = call.split_at_slash(field(call.token(), 4, 30)); !split) return split.failure();
    const QString& quantity = call.slash_parts[2];
    QString text = QStringLiteral("操作訊號( ") + field(call.slash_parts[1], 3, 6);
    if (quantity == u"全數") text += QStringLiteral(" , 全數 , ");
    else text += kComma + quantity + QStringLiteral("口 , ");
    return text + call.slash_parts[3] + kClose;
}

Result<QString> history_quote_text(RenderCall& call) {
    if (Result<int> split = call.split_at_slash(field(call.token(), 4, 30)); !split) return split.failure();
    const QString prefix = period_prefix(bar_offset_text(call.slash_parts[1]), period_name(call.slash_parts[2]));
    return prefix + call.slash_parts[3] + u'_' + field(call.slash_parts[4], 3, 5);
}

// A picked item carries "&"; it names a declared variable, which shows with "#", or a numeric
// or text variable by its caption, which shows as it is.
Result<QString> debug_text(RenderCall& call) {
    if (Result<int> split = call.split_at_slash(field(call.token(), 4, 100)); !split) return split.failure();
    QString item = call.slash_parts[2];
    if (item.startsWith(u'&')) {
        item = field(item, 2, 10);
        if (call.is_declared(item.trimmed())) item += u'#';
    }
    return QStringLiteral("Debug( ") + call.slash_parts[1] + kComma + item + kClose;
}

Result<QString> command_file_text(RenderCall& call) {
    const QString payload = field(call.token(), 4, 100);
    // The template has no lower-case "z", so the first one ends it even when the path holds one.
    const qsizetype z = payload.indexOf(u'z');
    if (z < 0) return fail(QStringLiteral("輸出命令檔缺少 z: %1").arg(payload), ErrorKind::InvalidArgument);
    const QString pattern = payload.left(z);
    QString path = payload.mid(z + 1);
    QString repeat = QStringLiteral("不限");
    if (path.endsWith(u"單")) {
        path.chop(1);
        repeat = QStringLiteral("單次");
    }
    return QStringLiteral("輸出命令檔( ") + path + kComma + pattern + kComma + repeat + kClose;
}

QString history_variable_text(QStringView token) {
    const QString payload = field(token, 4, 20);
    QString back;
    QString variable;
    if (payload.startsWith(u'_')) {
        // Without its "#" the whole payload is taken as the name, so nothing typed is lost.
        const qsizetype hash = payload.indexOf(u'#');
        back = hash < 0 ? payload : payload.left(hash + 1);
        variable = hash < 0 ? QString() : payload.mid(hash + 1, 20);
    } else {
        back = payload.left(2);
        variable = payload.mid(2);
    }
    if (!back.startsWith(u"前")) back.prepend(u"前");
    return back + QStringLiteral("K線_") + variable;
}


}  // namespace

Result<QString> render_codes_246_262(int code, RenderCall& call) {
    if (const char16_t* name = indicator_name(code)) return named_indicator_text(code, name, call);
    const QStringView token = call.token();
    switch (code) {
    case fn::Signal:
        return signal_text(call);
    case fn::SystemParameter:
        return QStringLiteral("系統參數( ") + system_parameter_field(token).toString() + kClose;
    case fn::InitialBar:
        return QStringLiteral("初始K線");
    case fn::HistoryQuote:
        return history_quote_text(call);
    case fn::TurningPoint: {
        Result<QString> prefix = call.bar_prefix(token, NameSource::Trailing);
        if (!prefix) return prefix;
        return *prefix + QStringLiteral("迴峰羅盤一號");
    }
    case fn::Debug:
        return debug_text(call);
    case fn::CommandFile:
        return command_file_text(call);
    case fn::HistoryVariable:
        return history_variable_text(token);
    case fn::ArrayMean:
        return array_statistic_text(QStringLiteral("陣列均值"), token);
    default:
        return QString();
    }
}

}  // namespace kavo::render
