/*
 * Presses palette codes into a token line and checks which tokens, shown texts and caret position
 * result. The same checks run against the editor and the generator, told apart by a HostKind, with
 * place_caret and state_of covering the difference in how the two are driven and read. Apart from
 * the renamed-variable table, which goes to a shared runner, each case gets its own
 * CatalogueFixture, has its line set up, and then presses with the dialog or input-box answers
 * supplied. Refusals are judged against a copy of the line taken before the press, so that copy
 * has to come first.
 */
#include "catalogue_fixture.h"
#include "editor/editor_keys.h"
#include "strategy/program/function_codes.h"

namespace kavo::testing_catalogue {
namespace {

// Moves the host's caret to stand after `after` tokens.
void place_caret(CatalogueFixture& f, HostKind h, int after) {
    // The editor moves by key actions and the generator by direct calls. Both go Home first, so
    // the count of steps right does not depend on where the caret stood.
    if (h == HostKind::editor) {
        f.editor_.key({EditorKeyAction::Home});
        for (int i = 0; i < after; ++i) f.editor_.key({EditorKeyAction::Right});
        return;
    }
    f.generator_.home();
    for (int i = 0; i < after; ++i) f.generator_.right();
}

// What a refusal or a Cancel must leave alone.
struct LineState {
    QStringList tokens;
    QStringList texts;
    int caret;
    // All three members are compared, so a caret that moved over an otherwise unchanged line
    // counts as a change.
    bool operator==(const LineState&) const = default;
};
LineState state_of(CatalogueFixture& f, HostKind h) { return {f.tokens(h), f.texts(h), f.caret(h)}; }

// + - * typed into the host's line.
void three_operators(CatalogueFixture& f, HostKind h) {
    // ASSERT_TRUE needs a function that returns void. It leaves this helper on a failure, not the
    // test that called it.
    for (int code : {fn::Plus, fn::Minus, fn::Times}) ASSERT_TRUE(f.press(h, code, {}));
}

// The line holds 000 001 002 before the number 7 goes in as 0257. With the caret at 2 the result
// is 000 001 0257 002 and the caret ends at 3, just behind the new token. Positions 0 and 3 cover
// both ends.
TEST(Insertion, AtTheStartInTheMiddleAndAtTheEndOfBothLines) {
    const struct {
        int caret;
        QStringList tokens;
        QStringList texts;
    } cases[] = {
        {0, {u("0257"), u("000"), u("001"), u("002")}, {u("7"), u("+"), u("-"), u("*")}},
        {2, {u("000"), u("001"), u("0257"), u("002")}, {u("+"), u("-"), u("7"), u("*")}},
        {3, {u("000"), u("001"), u("002"), u("0257")}, {u("+"), u("-"), u("*"), u("7")}},
    };
    for (HostKind h : {HostKind::editor, HostKind::generator}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(host_name(h)) + " caret " + std::to_string(c.caret));
            CatalogueFixture f;
            three_operators(f, h);
            place_caret(f, h, c.caret);
            // Taken after the caret is placed, so the later comparison also catches a refused
            // press that moves the caret.
            const LineState before = state_of(f, h);

            // Cancel, a refusal and the stock-code button change nothing where the caret stands.
            EXPECT_FALSE(f.press(h, fn::Number, {cancel(type_in("Text1", u("7")))}));
            // The dialog is answered with OK here, so the false result comes from a refusal and
            // not from a Cancel.
            EXPECT_FALSE(f.press(h, fn::Goto, {ok(type_in("Text1", u("15")))}));
            EXPECT_FALSE(f.press(h, fn::Unused099, {}));
            EXPECT_EQ(state_of(f, h), before);

            EXPECT_TRUE(f.press(h, fn::Number, {ok(type_in("Text1", u("7")))}));
            EXPECT_EQ(f.tokens(h), c.tokens);
            EXPECT_EQ(f.texts(h), c.texts);
            EXPECT_EQ(f.caret(h), c.caret + 1);
        }
    }
}

// The second token must be built from its own answers alone. In the first case AverageVolume is
// answered with abc and AveragePrice with 5, and the expected 0600D005 holds nothing of abc.
TEST(Insertion, TwoInsertionsInARowNeverShareNames) {
    // Each pair: a token with names, then another whose names (or none) are its own.
    const struct {
        const char* what;
        int first_code;
        ScriptedDialogHost::Answer first;
        int second_code;
        ScriptedDialogHost::Answer second;
        // Token and text describe the second insertion; the first one only has to be accepted.
        QString token;
        QString text;
    } cases[] = {
        {"named, then none", fn::AverageVolume, ok(indicator({u(" "), {}, {u("abc")}})), fn::AveragePrice,
         ok(indicator({u(" "), {}, {u("5")}})), u("0600D005"), u("5分_均價( 5 )")},
        {"named, then another name", fn::AverageVolume, ok(indicator({u(" "), {}, {u("abc")}})), fn::Cci,
         ok(indicator({u(" "), {}, {u("n")}})), u("0890D#  [n"), u("5分_CCI( n# )")},
        {"a named position, then a named series", fn::SarCover, ok(all_of({pick("Cb1", u("pos"))})), fn::OpenPrice,
         ok(pick("Cb1", u("abc"))), u("031#Dabc"), u("前abc#_5分_開盤價")},
        {"a rounded name, then a variable", fn::Round, ok(all_of({pick("Cb1", u("abc#")), pick("Cb2", u("2"))})),
         fn::Int, ok(pick("Cb1", u("Vm"))), u("028112"), u("Int( Vm )")},
        {"names ticked, then none", fn::Max, ok(tick_boxes({u("abc#"), u("pos#")})), fn::Abs, ok(pick("Cb1", u("Vz"))),
         u("098125"), u("Abs( Vz )")},
    };
    for (HostKind h : {HostKind::editor, HostKind::generator}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(host_name(h)) + ": " + c.what);
            CatalogueFixture f;
            // Declares abc, pos and n, the names that the answers in the table use.
            f.set_program({u("270abc|270pos|270n")});
            f.editor_.key({EditorKeyAction::End});
            ASSERT_TRUE(f.press(h, c.first_code, {c.first}));
            ASSERT_TRUE(f.press(h, c.second_code, {c.second}));
            // The new token stands right before the caret, so this index holds whatever comes
            // earlier in the line. An index outside the list makes value() return an empty string,
            // which fails the comparison instead of crashing.
            EXPECT_EQ(f.tokens(h).value(f.caret(h) - 1), c.token);
            EXPECT_EQ(f.texts(h).value(f.caret(h) - 1), c.text);
            // An accepted insertion must also be silent; the joined messages are printed when it
            // is not.
            EXPECT_TRUE(f.notifier_.messages.isEmpty()) << f.notifier_.messages.join(u'\n').toStdString();
        }
    }
}

// Va gets the caption 量能 and the dialogs are answered with that caption. Int then writes 028100,
// where 028 is the function and 100 the variable, while the text shows Int( 量能 ).
TEST(Insertion, ARenamedVariableIsOfferedAndShownByItsNewName) {
    // The editor's captions are the user's; the token keeps the variable's number.
    const std::vector<Case> cases = {
        {"int", fn::Int, {ok(pick("Cb1", u("量能")))}, u("028100"), u("Int( 量能 )")},
        {"abs", fn::Abs, {ok(pick("Cb1", u("量能")))}, u("098100"), u("Abs( 量能 )")},
        {"print", fn::Print, {ok(all_of({type_in("Text1", u("hi")), pick("Cb1", u("量能"))}))}, u("030100hi"),
         u("Print( hi , 量能 )")},
        {"round", fn::Round, {ok(all_of({pick("Cb1", u("量能")), pick("Cb2", u("2"))}))}, u("0291002"),
         u("Round( 量能 , 2 )")},
    };
    run_renamed_cases(cases, {{fn::Va, u("量能")}});
}

TEST(Insertion, AFullLineOrAnEleventhRowRefusesTheTokenAndKeepsTheLine) {
    // Each case fills the line with one token until a press is refused; the refusal is the limit's.
    const struct {
        const char* what;
        HostKind host;
        int code;
        // The lambdas capture nothing, so a plain function pointer can hold them. Calling it for
        // every press builds a new set of answers each time.
        std::vector<ScriptedDialogHost::Answer> (*answers)();
        QString message;
    } cases[] = {
        {"200 tokens, editor", HostKind::editor, fn::Plus, [] { return std::vector<ScriptedDialogHost::Answer>{}; },
         QString::fromUtf16(kTokenLimitMessage)},
        {"200 tokens, generator", HostKind::generator, fn::Plus,
         [] { return std::vector<ScriptedDialogHost::Answer>{}; }, QString::fromUtf16(kGeneratorLineFull)},
        {"eleven rows, editor", HostKind::editor, fn::Print,
         [] {
             // The 26 letters make each token wide, so the rows run out before the token limit is
             // reached.
             return std::vector<ScriptedDialogHost::Answer>{
                 ok(all_of({type_in("Text1", u("abcdefghijklmnopqrstuvwxyz")), pick("Cb1", u("Vc"))}))};
         },
         QString::fromUtf16(kRowLimitMessage)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CatalogueFixture f;
        LineState before = state_of(f, c.host);
        int pressed = 0;
        // The bound allows one press more than the limit: with a limit of 200, the 201st press is
        // the one to be refused. It also ends the loop if no message ever appears.
        while (pressed <= kMaxLineTokens && f.notifier_.messages.isEmpty()) {
            // Renewed before each press, so after the loop it holds the line as it was just before
            // the refused one.
            before = state_of(f, c.host);
            f.press(c.host, c.code, c.answers());
            ++pressed;
        }
        // Comparing the whole list fails on a missing message, on a second one, and on the message
        // of another limit.
        ASSERT_EQ(f.notifier_.messages, QStringList{c.message});
        EXPECT_EQ(state_of(f, c.host), before);
        // A refused plus must leave exactly the full number of tokens. A refused Print must leave
        // fewer, which shows that the rows gave out first.
        if (c.code == fn::Plus) {
            EXPECT_EQ(before.tokens.size(), kMaxLineTokens);
        } else {
            EXPECT_LT(before.tokens.size(), kMaxLineTokens);
        }
        // The program behind the editor's line is checked too, since a refused token could
        // otherwise stay there without being shown.
        if (c.host == HostKind::editor) {
            EXPECT_EQ(f.editor_.program().line_tokens.size(), before.tokens.size());
        }
    }
}

// Every free text a member takes refuses the control characters, which show as nothing: where it
// is typed, naming the character, and nothing goes in. Each case types one of them between "a"
// and "b", through the member's dialog or its input box.
TEST(Insertion, EveryFreeTextRefusesControlCharacters) {
    const struct {
        QChar c;
        const char* name;
    } chars[] = {{QChar(0), "NUL"}, {QChar(1), "SOH"}, {QChar(0x1b), "ESC"}, {QChar(0x0b), "VT"}, {QChar(u'\t'), "Tab"}};
    // QString keeps its own length, so the NUL case stays three characters long and is not cut
    // after the "a".
    const auto typed = [](QChar c) { return u("a") + c + u("b"); };
    // The dialog's answers for the typed text, or nothing when the member asks in an input box.
    using Answers = std::function<std::vector<ScriptedDialogHost::Answer>(const QString&)>;
    // Builds the answer for a dialog with one text field, plus further actions where OK needs
    // them. An empty `more` is left out and not handed to all_of.
    const auto in = [](const char* field, Acts more = {}) -> Answers {
        return [=](const QString& text) {
            return std::vector<ScriptedDialogHost::Answer>{ok(more ? all_of({type_in(field, text), more}) : type_in(field, text))};
        };
    };
    // An empty std::function marks a member that asks in an input box; the loop tests for it to
    // decide where the text goes.
    const Answers prompted;
    const struct {
        int code;
        Answers answers;
        // Both hosts unless a row says otherwise. PlaySound has two rows because the editor takes
        // its text in a dialog and the generator in an input box.
        std::vector<HostKind> hosts = kBothHosts;
    } cases[] = {
        {fn::Show, [](const QString& t) { return std::vector<ScriptedDialogHost::Answer>{ok(type_in("Cb_mark", t.mid(1)))}; }},
        {fn::Print, in("Text1", pick("Cb1", u("Vc")))},
        {fn::Comment, prompted},
        {fn::Sub, prompted},
        {fn::GoSub, prompted},
        {fn::For, in("Cb3")},
        {fn::InputBox, prompted},
        {fn::PlaySound, in("Text1"), kEditorHost},
        {fn::PlaySound, prompted, kGeneratorHost},
        {fn::Shell, prompted},
        {fn::WriteFile, in("T_path")},
        {fn::DeleteFile, prompted},
        {fn::RangeRank, [](const QString& t) { return std::vector<ScriptedDialogHost::Answer>{ok(type_in("Cb_par(1)", u("V") + t))}; }},
        {fn::DataCount, prompted},
        {fn::ProgramIndicator, in("Text1")},
        {fn::SystemIndicator, in("T_par(0)")},
        {fn::Text, in("Text1")},
        {fn::WriteTextFile, in("T_path")},
        {fn::Debug, in("T_title")},
        {fn::Named, in("Cb1")},
        {fn::PriceMarker, in("Cb1")},
        {fn::BlockStart, in("T_desc")},
        {fn::SharedInfo, in("T_code")},
        {fn::Parameter, in("T_title", pick("Cb1", u("2")))},
    };
    // Runs on across cases and hosts, so successive presses go round the five characters. Show,
    // the first case, meets NUL in one host and SOH in the other.
    int next = 0;
    for (const auto& c : cases) {
        for (HostKind h : c.hosts) {
            const auto& [ch, name] = chars[size_t(next++ % std::size(chars))];
            SCOPED_TRACE(std::string(host_name(h)) + ": code " + std::to_string(c.code) + ", " + name);
            CatalogueFixture f;
            f.set_program({u("100|008|0251")});
            const QString text = typed(ch);
            if (!c.answers) f.prompter_.answers.push_back(text);
            const QStringList before = f.tokens(h);
            EXPECT_FALSE(f.press(h, c.code, c.answers ? c.answers(text) : std::vector<ScriptedDialogHost::Answer>{}));
            EXPECT_EQ(f.tokens(h), before);
            EXPECT_EQ(f.notifier_.messages, QStringList{u("文字不可含有控制字元「") + QString::fromLatin1(name) + u("」!!")});
        }
    }
}

}  // namespace
}  // namespace kavo::testing_catalogue
