/*
 * Builds the display text of comments, subroutines, loops, file and sound commands, math functions
 * and a few plain keywords. The entry point tries the button captions first, then the free texts,
 * the commands with a layout of their own, the math functions and at last the fixed words. Loop,
 * file and search texts share the call's slash_parts: a split fills them and the text is then put
 * together from them, so no other split may come in between.
 */
#include "strategy/program/token_payload.h"
#include "strategy/render/render_parts.h"

namespace kavo::render {

namespace {

// Free texts are cut in the display only; the token keeps them whole.
constexpr int kFreeTextLength = 50;
constexpr int kDeletePathLength = 80;
// This limit cuts the whole list before it is split, so an overlong list loses its end and not a
// part of each piece.
constexpr int kSlashListLength = 100;
constexpr int kClockCaptionLength = 10;
constexpr int kPickedItemLength = 10;

// The body is taken from character 4 and put between open and close; an empty close leaves the
// text without a bracket.
struct FreeText {
    int code;
    const char16_t* open;
    const char16_t* close;
    int length;
};

constexpr FreeText kFreeTexts[] = {
    {fn::Comment, u"// ", u"", kFreeTextLength},
    {fn::Sub, u"Sub ", u"", kFreeTextLength},
    {fn::GoSub, u"GoSub ", u"", kFreeTextLength},
    {fn::InputBox, u"輸入方塊( ", u" )", kFreeTextLength},
    {fn::Shell, u"外部程式( ", u" )", kFreeTextLength},
    {fn::DeleteFile, u"刪除檔案( ", u" )", kDeletePathLength},
};

// Serves two tables: in kWords the text is the complete display, in kMathLiterals it is only the
// opening, and math_text adds the operand and the closing bracket.
struct Word {
    int code;
    const char16_t* text;
};

constexpr Word kWords[] = {
    {fn::EndSub, u"End Sub"}, {fn::Next, u"Next"},        {fn::Power, u"^"},
    {fn::Xor, u"Xor"},        {fn::ExitFor, u"Exit For"}, {fn::ExitSub, u"Exit Sub"},
};

constexpr Word kMathLiterals[] = {
    {fn::Sqr, u"Sqr( "}, {fn::Sgn, u"Sgn( "}, {fn::Exp, u"Exp( "}, {fn::Log, u"Log( "},
    {fn::Sin, u"Sin( "}, {fn::Cos, u"Cos( "}, {fn::Tan, u"Tan( "}, {fn::Atn, u"Atn( "},
};

// The table length is deduced from the argument, so rows can be added without touching a count.
// Null means the code is not in the table, which lets the caller use the result as its test.
template <std::size_t N>
const char16_t* word_of(const Word (&words)[N], int code) {
    for (const Word& w : words) {
        if (w.code == code) return w.text;
    }
    return nullptr;
}


QString sound_text(QStringView token) {
    // A last character "單" marks a sound played once. The length test keeps that mark from being
    // looked for in a token that holds no more than its code.
    const bool once = token.size() > kCodeLength && token.endsWith(u"單");
    // The mark is left out of the path: with a three-character code and "a.wav單" the token has 9
    // characters, and 9 - 3 - 1 = 5 leaves "a.wav".
    const QString path = once ? token.mid(kCodeLength, token.size() - kCodeLength - 1).toString()
                              : field(token, 4, kFreeTextLength);
    return QStringLiteral("播放聲音( ") + path + (once ? QStringLiteral(" , 單次 )") : QStringLiteral(" , 不限 )"));
}

Result<QString> loop_text(RenderCall& call, QStringView token) {
    // The loop variable sits in characters 4 to 6 and the list starts at 7. Pieces 1, 2 and 3 are
    // the start, the end and the step.
    Result<int> pieces = call.split_at_slash(field(token, 7, kFreeTextLength));
    if (!pieces) return pieces.failure();
    Result<QString> name = call.variable_caption(field(token, 4, 3));
    if (!name) return name;
    return QStringLiteral("For  ") + *name + QStringLiteral("  =  ") + call.slash_parts[1] + QStringLiteral("  To  ") +
           call.slash_parts[2] + QStringLiteral("  Step  ") + call.slash_parts[3];
}

Result<QString> file_text(RenderCall& call, QStringView token, int code) {
    Result<int> pieces = call.split_at_slash(field(token, 4, kSlashListLength));
    if (!pieces) return pieces.failure();
    // The path is the second piece but is shown first. The first piece passes through
    // picked_item_text when writing and is shown as stored when reading.
    const QString& path = call.slash_parts[2];
    if (code == fn::WriteFile) {
        return QStringLiteral("寫入檔案( ") + path + kComma + picked_item_text(call.slash_parts[1], kPickedItemLength) + kClose;
    }
    return QStringLiteral("檔案讀出( ") + path + kComma + call.slash_parts[1] + kClose;
}

Result<QString> find_data_text(RenderCall& call, QStringView token) {
    Result<int> pieces = call.split_at_slash(field(token, 4, kSlashListLength));
    if (!pieces) return pieces.failure();
    // The pieces are stored in another order than they are shown: the third comes first, then the
    // first and the second.
    return QStringLiteral("尋找資料( ") + call.slash_parts[3] + QStringLiteral(" , 第") + call.slash_parts[1] +
           QStringLiteral("筆 , ") + picked_item_text(call.slash_parts[2], kPickedItemLength) + kClose;
}

// A variable number in characters 4 to 6, or a declared name with its "#" shown as stored.
Result<QString> math_text(RenderCall& call, QStringView token, const char16_t* literal) {
    const VariableFieldRef ref = variable_field(token);
    if (!ref.numeric) return QString::fromUtf16(literal) + ref.declared + kClose;
    Result<QString> name = call.variable_caption(field(token, 4, 3));
    if (!name) return name;
    return QString::fromUtf16(literal) + *name + kClose;
}

}  // namespace

Result<QString> render_codes_100_149(int code, RenderCall& call) {
    const QStringView token = call.token();
    if ((code >= fn::Va && code <= fn::Vl) || (code >= fn::A1 && code <= fn::A10)) return call.button_caption(code);
    for (const FreeText& free : kFreeTexts) {
        if (free.code == code) {
            return QString::fromUtf16(free.open) + field(token, 4, free.length) + QString::fromUtf16(free.close);
        }
    }
    switch (code) {
    case fn::For:
        return loop_text(call, token);
    case fn::PlaySound:
        return sound_text(token);
    case fn::WriteFile:
    case fn::ReadFile:
        return file_text(call, token, code);
    case fn::Clock:
        // The caption starts at 6, so characters 4 and 5 are not shown.
        return QStringLiteral("目前時間( ") + field(token, 6, kClockCaptionLength) + kClose;
    case fn::FindData:
        return find_data_text(call, token);
    default:
        break;
    }
    if (const char16_t* literal = word_of(kMathLiterals, code)) return math_text(call, token, literal);
    if (const char16_t* text = word_of(kWords, code)) return QString::fromUtf16(text);
    return QString();
}

}  // namespace kavo::render
