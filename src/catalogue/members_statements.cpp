/*
 * Builds the catalogue entries for the statement codes and composes the tokens of those that need
 * an answer from the user. The composers either prompt for one text or fill the shared
 * DialogExchange, show a dialog and read the answers back from the same object. The answers are
 * then encoded as a payload and returned as a token, while a missing or refused answer gives
 * nullopt. add_statement_members ties it together by appending an entry per code, with a composer,
 * title and variant where one is needed.
 */
#include "catalogue/catalogue_members.h"

#include "catalogue/argument_helpers.h"
#include "catalogue/catalogue_call.h"
#include "common/basic_number.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"

namespace kavo {

namespace {

using C = Composer;

// What an input box asks for: a text kept as typed, or a path, whose "/" the drives read as "\".
enum Typed : int { kText = 0, kPath = 1 };



std::optional<Token> typed_statement(CatalogueCall& call, const CatalogueMember& m) {
    std::optional<QString> answer = call.prompt(QString::fromUtf16(m.title));
    if (!answer) return std::nullopt;
    // The conversion comes before the carriable test, so the text that is tested is exactly the
    // text that is encoded.
    const QString text = m.variant == kPath ? stored_path(*answer) : *answer;
    if (!call.carriable(text)) return std::nullopt;
    return call.encoded(payload::encode(m.code, payload::FreeText{text}));
}

std::optional<Token> sound(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    if (call.sound_file_alone()) {
        const std::optional<QString> path = call.prompt(QStringLiteral("輸入聲音檔路徑"));
        if (!path) return std::nullopt;
        // The typed path is left in the exchange's title even when the next test refuses it.
        x.title = *path;
        if (!call.carriable(*path)) return std::nullopt;
        return call.encoded(payload::encode(m.code, payload::SoundPath{*path, false}));
    }
    call.show(DialogId::Input70);
    if (x.value1.isEmpty()) return std::nullopt;
    // The flag is true only for exactly this text; an empty or different value2 gives false, as
    // the prompt route above does.
    return call.encoded(payload::encode(m.code, payload::SoundPath{x.value1, x.value2 == u"單次"}));
}

std::optional<Token> for_loop(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    // value1 carries the user variables into the dialog and the answer out of it, so it must be
    // filled before show and read only afterwards.
    x.value1 = call.user_variables();
    x.preset = numeric_variable_list(call.captions());
    call.show(DialogId::Input29);
    if (x.value1.isEmpty()) return std::nullopt;
    return call.encoded(payload::encode(m.code, payload::ForLoop{.variable = x.value1, .start = x.value2, .end = x.value3, .step = x.value4}));
}

std::optional<Token> write_file(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    x.value1 = call.user_variables();
    x.title = QString::fromUtf16(m.title);
    x.preset = variable_list(call.captions());
    call.show(DialogId::Input31);
    if (x.value1.isEmpty()) return std::nullopt;
    // The chosen item is looked up by its letter in the captions, while the path is passed on as
    // the dialog left it.
    return call.encoded(
        payload::encode(payload::WriteFile<>{.item = picked_by_letter(call.captions(), x.value1), .path = x.value2}));
}

std::optional<Token> read_file(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    x.value1 = call.user_variables();
    x.preset = numeric_variable_list(call.captions());
    call.show(DialogId::Input32);
    if (x.value1.isEmpty()) return std::nullopt;
    return call.encoded(
        payload::encode(payload::ReadFile<>{.record = variable_by_letter(call.captions(), x.value1), .path = x.value2}));
}

std::optional<Token> clock(CatalogueCall& call, const CatalogueMember& m) {
    DialogExchange& x = call.exchange();
    call.show(DialogId::Input30);
    const QString answer = x.value1;
    if (answer.isEmpty()) return std::nullopt;
    // The answer is one string cut at a fixed width: the first part characters, then the rest. An
    // answer no longer than that width gives an empty second half.
    const int part = payload::kClockPartField.width;
    return call.encoded(payload::encode(m.code, payload::ClockSelector{answer.left(part), answer.mid(part)}));
}

std::optional<Token> find_data(CatalogueCall& call, const CatalogueMember&) {
    DialogExchange& x = call.exchange();
    x.value1 = call.user_variables();
    x.preset = numeric_variable_list(call.captions());
    // The dialog takes its text variables from the title.
    x.title = text_variable_list(call.captions());
    call.show(DialogId::Input33);
    if (x.value1.isEmpty()) return std::nullopt;
    return call.encoded(payload::encode(payload::FindData<>{
        .occurrence = variable_by_letter(call.captions(), x.value1), .sought = x.value3, .path = x.value2}));
}

// Takes the title before the variant, the reverse of composed_member, so that entries without a
// variant can leave it out.
void composed(std::vector<CatalogueMember>& t, int code, ComposeFn fn, const char16_t* title = nullptr, int variant = 0) {
    t.push_back(composed_member(code, fn, variant, title));
}

}  // namespace

void add_statement_members(std::vector<CatalogueMember>& t) {
    // Both ends are included, so this and the loops below rely on the codes of a range being
    // consecutive; a code added inside a range gets the same composer.
    for (int code = fn::Va; code <= fn::Vl; ++code) t.push_back({code, C::Word});
    composed(t, fn::Comment, typed_statement, u"請輸入註解文字");
    composed(t, fn::Sub, typed_statement, u"請輸入副程式名稱");
    t.push_back({fn::EndSub, C::Word});
    composed(t, fn::GoSub, typed_statement, u"請輸入副程式名稱");
    composed(t, fn::For, for_loop);
    for (int code = fn::Next; code <= fn::ExitSub; ++code) t.push_back({code, C::Word});
    composed(t, fn::InputBox, typed_statement, u"輸入方塊提示訊息");
    composed(t, fn::PlaySound, sound);
    // kPath makes typed_statement convert the slashes; the entries without a variant get 0, which
    // is kText.
    composed(t, fn::Shell, typed_statement, u"輸入外部程式路徑", kPath);
    composed(t, fn::WriteFile, write_file, u"寫入檔案");
    composed(t, fn::ReadFile, read_file);
    composed(t, fn::DeleteFile, typed_statement, u"輸入欲刪除之檔案路徑", kPath);
    for (int code = fn::Sqr; code <= fn::Atn; ++code) t.push_back({code, C::OneVariable});
    composed(t, fn::Clock, clock);
    composed(t, fn::FindData, find_data);
    for (int code = fn::A1; code <= fn::A10; ++code) t.push_back({code, C::Word});
}

}  // namespace kavo
