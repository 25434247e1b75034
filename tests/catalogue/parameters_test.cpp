/*
 * Checks the palette codes that insert a variable directly and the strategy parameter, which asks
 * for a number and a prompt. Tables of cases go to the shared runner, a renamed variable is tried
 * on the editor by hand, and the last test runs finished tokens.
 */
#include "catalogue_fixture.h"
#include "run_check.h"

namespace kavo::testing_catalogue {
namespace {

TEST(Parameters, TextAndNumericVariablesInsertTheirCodeAlone) {
    // The token is the code itself. S1$ to S10$ take 300 to 309 and Vm to Vz take 312 to 325; 310
    // and 311 between them insert nothing.
    const std::vector<Case> cases = {
        {"S1$", fn::S1, {}, u("300"), u("S1$")},
        {"S3$", fn::S3, {}, u("302"), u("S3$")},
        {"S10$", fn::S10, {}, u("309"), u("S10$")},
        {"Vm", fn::Vm, {}, u("312"), u("Vm")},
        {"Vz", fn::Vz, {}, u("325"), u("Vz")},
        {"310 has no button", fn::Unused310, {}, {}, {}},
        {"311 has no button", fn::Unused311, {}, {}, {}},
    };
    run_cases(cases);
}

TEST(Parameters, ARenamedNumericVariableShowsItsName) {
    CatalogueFixture f;
    // The caption must be set before the press. It changes the text only; the token stays 325.
    ASSERT_TRUE(f.editor_.palette_captions().set_caption(fn::Vz, u("停損")));
    EXPECT_TRUE(f.press(HostKind::editor, fn::Vz, {}));
    EXPECT_EQ(f.tokens(HostKind::editor), QStringList{u("325")});
    EXPECT_EQ(f.texts(HostKind::editor), QStringList{u("停損")});
}

// The number is one digit straight after 326 and the prompt is the rest, so 3262停損點數 is number 2.
// With no slash between fields, a prompt may contain one.
TEST(Parameters, AStrategyParameterTakesItsNumberAndPromptAsTyped) {
    const auto typed = [](const QString& prompt, const QString& number) {
        return all_of({type_in("T_title", prompt), pick("Cb1", number)});
    };
    const auto answer = [&](const QString& prompt, const QString& number) { return ok(typed(prompt, number)); };
    const std::vector<Case> cases = {
        {"number 2 with a prompt", fn::Parameter, {answer(u("停損點數"), u("2"))}, u("3262停損點數"),
         u("策略參數( 2 , 停損點數 )")},
        {"an empty prompt", fn::Parameter, {answer(u(""), u("2"))}, u("3262"), u("策略參數( 2 ,  )")},
        {"as the dialog opens", fn::Parameter, {ok()}, u("3261"), u("策略參數( 1 ,  )")},
        {"number 8 with a prompt of ten", fn::Parameter, {answer(u("一二三四五六七八九十"), u("8"))},
         u("3268一二三四五六七八九十"), u("策略參數( 8 , 一二三四五六七八九十 )")},
        // The runner reads ten characters of the prompt; a longer one would be kept unread.
        {"a prompt of eleven", fn::Parameter, {answer(u("一二三四五六七八九十一"), u("8"))}, {}, {},
         u("「策略參數」的參數格式不對：文字超過 10 個字")},
        {"a prompt with /", fn::Parameter, {answer(u("a/b"), u("3"))}, u("3263a/b"), u("策略參數( 3 , a/b )")},
        {"a prompt with |", fn::Parameter, {answer(u("a|b"), u("2"))}, {}, {}, u("文字不可含有「|」符號!!"), {}, {}},
        {"a prompt with ~", fn::Parameter, {answer(u("a~b"), u("2"))}, {}, {}, u("文字不可含有「~」符號!!"), {}, {}},
        {"a prompt with a double quote", fn::Parameter, {answer(u("a\"b"), u("2"))}, {}, {}, u("文字不可含有雙引號!!"),
         {}, {}},
        {"cancelled", fn::Parameter, {cancel(typed(u("停損點數"), u("2")))}, {}, {}},
    };
    // The generator's palette has no strategy parameter.
    run_cases(cases, {}, kEditorHost);
}

TEST(Parameters, DeclaredAndUsedParametersAndVariablesRun) {
    // Parameter 2 appears once with its prompt and once bare as 3262; both forms must run.
    expect_runs({
        u("3262停損點數|008|02510"),
        u("312|008|3262|000|0251"),
        u("300|008|223^hi"),
        u("325|008|312"),
    });
}

}  // namespace
}  // namespace kavo::testing_catalogue
