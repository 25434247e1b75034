#include "catalogue/argument_helpers.h"
#include "catalogue/catalogue_call.h"
#include "catalogue/catalogue_members.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"

#include <vector>

namespace kavo {

namespace {
// Unity builds put the member files in one unit: these names stay this file's.
namespace objects {

using F = MemberFamily;



// Where a field of a chart object comes from.
constexpr int kFixedInp2 = -1;  // the information row's fixed second field
constexpr int kValue2 = -2;     // the information row's last-bar flag

struct ChartObject {
    int code;
    DialogId dialog;
    bool names_all_variables;  // the text box lists every variable (the dialog reads the title)
    std::vector<int> sources;  // params(n) for n > 0
    std::vector<int> values;   // the fields (1-based) that hold a position, size or angle
    int text = 0;              // the field of the text, if any
};

const std::vector<ChartObject>& chart_objects() {
    static const std::vector<ChartObject> t = {
        {fn::DrawLine, DialogId::Input34, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {1, 2, 4, 5}},
        {fn::DrawRectangle, DialogId::Input35, false, {1, 2, 3, 4, 5, 6, 7, 8, 10}, {1, 2, 3, 4}},
        {fn::DrawStepLine, DialogId::Input36, false, {1, 2, 3, 4, 5, 10, 11, 12, 13}, {1, 2}},
        {fn::DrawCircle, DialogId::Input37, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 5, 6}},
        {fn::DrawEllipse, DialogId::Input38, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 2, 3, 5, 6, 7}},
        {fn::DrawText, DialogId::Input39, true, {1, 2, 3, 4, 5, 6, 7, 8, 10}, {1, 2}, 6},
        {fn::DrawBarLine, DialogId::Input42, false, {1, 2, 3, 4, 10, 11, 12, 13}, {1, 2}},
        {fn::ShowInfo, DialogId::Input43, true, {1, kFixedInp2, 3, 4, 5, 6, 7, 8, 9, 10, kValue2}, {1}, 6},
    };
    return t;
}

std::optional<Token> chart_object(CatalogueCall& call, const CatalogueMember& m) {
    const ChartObject& o = chart_objects()[size_t(m.variant)];
    DialogExchange& x = call.exchange();
    const PaletteCaptions& captions = call.captions();
    x.value1 = call.user_variables();
    x.preset = numeric_variable_list(captions);
    if (o.names_all_variables) x.title = variable_list(captions);
    else if (m.title) x.title = QString::fromUtf16(m.title);
    call.show(o.dialog);
    if (x.value1.isEmpty()) return std::nullopt;

    payload::SlashArgs p;
    for (int source : o.sources) {
        if (source == kFixedInp2) p.arguments << QStringLiteral("inp2");
        else if (source == kValue2) p.arguments << x.value2;
        else p.arguments << x.params[size_t(source)];
    }
    for (int field : o.values) p.arguments[field - 1] = variable_by_letter(captions, p.arguments[field - 1]);
    if (o.text > 0) p.arguments[o.text - 1] = picked_by_letter(captions, p.arguments[o.text - 1]);
    return call.encoded(payload::encode(m.code, p));
}

std::optional<Token> data_count(CatalogueCall& call, const CatalogueMember& m) {
    const std::optional<QString> path = call.prompt(QStringLiteral("輸入欲查詢之檔案路徑"));
    if (!path) return std::nullopt;
    call.exchange().title = *path;
    if (!call.carriable(*path)) return std::nullopt;
    return call.encoded(payload::encode(m.code, payload::FreeText{stored_path(*path)}));
}

std::optional<Token> program_indicator(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input44);
    if (x.value1.isEmpty()) return std::nullopt;
    const QString row = x.params[1];
    return call.encoded(payload::encode(m.code, payload::DigitAndText{row.isEmpty() ? QChar() : row[0], x.params[2]}));
}

std::optional<Token> system_indicator(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input45);
    if (x.value1.isEmpty()) return std::nullopt;
    payload::SlashArgs p;
    for (int i = 1; i <= 5; ++i) p.arguments << x.params[size_t(i)];
    return call.encoded(payload::encode(m.code, p));
}

std::optional<Token> text_literal(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    x.title = QStringLiteral("請輸入文字");
    // A digit a number entry left behind would be typed into the box.
    x.preset.clear();
    call.show(DialogId::Input1);
    // 確定 on an empty box is the empty text, not a cancel.
    if (x.params[4] != u"ok" && x.value1.isEmpty()) return std::nullopt;
    return call.encoded(payload::encode(m.code, payload::TextLiteral{x.value1}));
}

// The text functions' dialogs, by their shape: the picker of Len and Trim, the count of Left and
// Right, the start and length of Mid, the start and search text of Instr, the one argument of
// Space, Cstr and Cnum.
enum TextShape { kPicked, kCounted, kPart, kSearched, kArgument };

std::optional<Token> text_function(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    const PaletteCaptions& captions = call.captions();
    const bool numeric = m.code == fn::Space || m.code == fn::Cstr;
    x.title = QString::fromUtf16(m.title);
    x.preset = numeric ? numeric_variable_list(captions) : text_variable_list(captions);
    DialogId dialog = DialogId::Input50;
    switch (m.variant) {
    case kPicked:
        // The picker lists the ten text variables alone.
        x.value1.clear();
        dialog = DialogId::Input2;
        break;
    case kCounted: dialog = DialogId::Input46; break;
    case kPart: dialog = DialogId::Input47; break;
    case kSearched: dialog = DialogId::Input48; break;
    default: x.value1 = call.user_variables(); break;
    }
    call.show(dialog);
    const QString answer = x.value1;
    if (answer.isEmpty()) return std::nullopt;
    switch (m.variant) {
    case kPicked: return call.encoded(payload::encode(m.code, payload::FreeText{answer}));
    case kCounted: return call.encoded(payload::encode(m.code, payload::SlashArgs{{answer, x.params[1]}}));
    case kPart:
    case kSearched: return call.encoded(payload::encode(m.code, payload::SlashArgs{{answer, x.params[1], x.params[2]}}));
    default: break;
    }
    return call.encoded(payload::encode(m.code, payload::FreeText{numeric ? variable_by_letter(captions, answer) : answer}));
}

void add_members(std::vector<CatalogueMember>& t) {
    const auto composed = [&](int code, ComposeFn compose, int variant = 0, const char16_t* title = nullptr) {
        t.push_back(composed_member(code, compose, variant, title));
    };
    const std::vector<ChartObject>& objects = chart_objects();
    for (size_t i = 0; i < objects.size(); ++i) {
        const int code = objects[i].code;
        const char16_t* title = code == fn::DrawCircle ? u"圓形設定" : code == fn::DrawEllipse ? u"橢圓形設定" : nullptr;
        composed(code, chart_object, int(i), title);
    }
    composed(fn::DataCount, data_count);
    // The bar's date and time are bar series of the minute periods.
    t.push_back({fn::BarDate, F::Series, u'a'});
    t.push_back({fn::BarTime, F::Series, u'a'});
    composed(fn::ProgramIndicator, program_indicator);
    composed(fn::SystemIndicator, system_indicator);

    composed(fn::Text, text_literal);
    composed(fn::Len, text_function, kPicked, u"Len函數設定");
    composed(fn::Left, text_function, kCounted, u"Left函數設定");
    composed(fn::Right, text_function, kCounted, u"Right函數設定");
    composed(fn::Mid, text_function, kPart, u"Mid函數設定");
    composed(fn::Instr, text_function, kSearched, u"Instr函數設定");
    composed(fn::Trim, text_function, kPicked, u"Trim函數設定");
    composed(fn::Space, text_function, kArgument, u"Space函數設定");
    composed(fn::Cstr, text_function, kArgument, u"Cstr函數設定");
    composed(fn::Cnum, text_function, kArgument, u"Cnum函數設定");
}

}  // namespace objects
}  // namespace

void add_object_members(std::vector<CatalogueMember>& t) { objects::add_members(t); }

}  // namespace kavo
