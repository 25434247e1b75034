// The free texts, the sound, the loop, the clock and the command file.

#include "strategy/program/payload_statements.h"
#include "strategy/render/render_parts.h"

namespace kavo::render {

namespace {

// The display cuts a free text in the token, which keeps it whole.
constexpr int kFreeTextShown = 50;
// A text shown as far as its code's reader reads it.
constexpr int kAsRead = payload::kWholeText;

// Each free text between its words, shown to `shown` characters at most.
struct FreeTextShown {
    int16_t code;
    const char16_t* open;
    const char16_t* close;
    int shown;
    bool text_variable = false;  // the text is a text variable's number, shown by its caption
    bool numeric_variable = false;  // a numeric variable, "V" and its letter, shows by its caption
};

constexpr FreeTextShown kFreeTextsShown[] = {
    {fn::Comment, u"// ", u"", kFreeTextShown},
    {fn::Sub, u"Sub ", u"", kFreeTextShown},
    {fn::GoSub, u"GoSub ", u"", kFreeTextShown},
    {fn::InputBox, u"輸入方塊( ", u" )", kFreeTextShown},
    {fn::Shell, u"外部程式( ", u" )", kFreeTextShown},
    {fn::DeleteFile, u"刪除檔案( ", u" )", kAsRead},
    {fn::DataCount, u"資料數( ", u" )", kAsRead},
    {fn::Len, u"Len( ", u" )", kAsRead, true},
    {fn::Trim, u"Trim( ", u" )", kAsRead, true},
    {fn::Space, u"Space( ", u" )", kAsRead, false, true},
    {fn::Cstr, u"Cstr( ", u" )", kAsRead, false, true},
    {fn::Cnum, u"Cnum( ", u" )", kAsRead},
    {fn::Delay, u"時間延遲( ", u" )", kAsRead, false, true},
    {fn::BackgroundColour, u"背景顏色( ", u" )", kAsRead},
    {fn::SystemParameter, u"系統參數( ", u" )", kAsRead},
    {fn::CurrentProduct, u"目前商品 = ", u"", kAsRead},
    {fn::SharedInfo, u"共用資訊( ", u" )", kAsRead},
};

constexpr bool free_texts_shown_cover_their_family() {
    for (const FreeTextShown& row : kFreeTextsShown) {
        if (row.shown <= 0) return false;
    }
    for (const FunctionCodeInfo& info : kFunctionCodes) {
        int rows = 0;
        for (const FreeTextShown& row : kFreeTextsShown) rows += row.code == info.code ? 1 : 0;
        if (rows != (info.family == PayloadFamily::FreeText ? 1 : 0)) return false;
    }
    return true;
}
static_assert(free_texts_shown_cover_their_family(), "one row for every free-text code and for no other code");

const FreeTextShown* free_text_shown(int code) {
    for (const FreeTextShown& row : kFreeTextsShown) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

}  // namespace

Result<QString> render_free_text(int code, RenderCall& call) {
    const FreeTextShown* row = free_text_shown(code);
    if (!row) return QString();
    const Result<payload::FreeText> p = payload::decode_free_text(call.token());
    if (!p) return p.failure();
    QString text = p->text.left(row->shown);
    if (row->text_variable) {
        Result<int> number = integer_field(text);
        if (!number) return number.failure();
        Result<QString> caption = call.text_variable_caption(*number);
        if (!caption) return caption;
        text = *caption;
    }
    if (row->numeric_variable) text = call.letter_variable_text(text);
    return QString::fromUtf16(row->open) + text + QString::fromUtf16(row->close);
}

// A path played every time is cut in the display as a free text is.
Result<QString> render_sound_path(int, RenderCall& call) {
    const Result<payload::SoundPath> p = payload::decode_sound_path(call.token());
    if (!p) return p.failure();
    const QString path = p->once ? p->path : p->path.left(kFreeTextShown);
    return QStringLiteral("播放聲音( ") + path + (p->once ? QStringLiteral(" , 單次 )") : QStringLiteral(" , 不限 )"));
}

// The bounds are taken before the variable, so that too many of them fail first.
Result<QString> render_for_loop(int, RenderCall& call) {
    const Result<payload::ForLoop> p = payload::decode_for_loop(call.token());
    if (!p) return p.failure();
    if (Status fits = slash_pieces_fit(p->bounds); !fits) return fits.failure();
    Result<QString> name = call.variable_caption(QStringView(p->variable));
    if (!name) return name;
    return QStringLiteral("For  ") + *name + QStringLiteral("  =  ") + p->start + QStringLiteral("  To  ") + p->end +
           QStringLiteral("  Step  ") + p->step;
}

// The clock item's caption only, not its number.
Result<QString> render_clock_selector(int, RenderCall& call) {
    const Result<payload::ClockSelector> p = payload::decode_clock_selector(call.token());
    if (!p) return p.failure();
    return QStringLiteral("目前時間( ") + p->caption + kClose;
}

Result<QString> render_command_template(int, RenderCall& call) {
    const Result<payload::CommandTemplate> p = payload::decode_command_template(call.token());
    if (!p) return p.failure();
    if (!p->path) return fail(QStringLiteral("輸出命令檔缺少 z: %1").arg(p->output), ErrorKind::InvalidArgument);
    return QStringLiteral("輸出命令檔( ") + *p->path + kComma + p->output + kComma +
           (p->once ? QStringLiteral("單次") : QStringLiteral("不限")) + kClose;
}

}  // namespace kavo::render
