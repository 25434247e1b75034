// Every code from 100 on: one in use reaches its member, by its palette button or by 編輯, and
// one out of use inserts nothing and asks nothing.
#include "catalogue_fixture.h"

#include "dialogs/action_models.h"
#include "strategy/program/payload_codec.h"
#include "support/written_lists.h"

#include <set>

namespace kavo::testing_catalogue {
namespace {

bool in_use(int code) {
    const FunctionCodeInfo* info = function_code_info(code);
    return info && info->kind != CodeKind::Unused;
}

TEST(CatalogueWalkTest, EveryCodeInUseReachesItsMemberAndNoOtherInsertsAnything) {
    for (int code = 100; code <= 326; ++code) {
        SCOPED_TRACE(code);
        CatalogueFixture f;
        f.set_program({});
        for (int i = 0; i < 4; ++i) f.prompter_.answers.push_back(QStringLiteral("x"));
        const size_t prompts_before = f.prompter_.answers.size();
        // Every dialog closes by OK on its defaults.
        const bool inserted = f.press(HostKind::editor, code, {});
        const bool asked = !f.dialogs_.shown.empty() || f.prompter_.answers.size() != prompts_before;
        if (!in_use(code)) {
            EXPECT_FALSE(Catalogue::has_member(code));
            EXPECT_FALSE(inserted);
            EXPECT_FALSE(asked);
            continue;
        }
        ASSERT_TRUE(Catalogue::has_member(code));
        EXPECT_TRUE(inserted || asked);
        if (!inserted) continue;
        // What went in is a token the codec reads back as written.
        const QString token = f.tokens(HostKind::editor).value(f.caret(HostKind::editor) - 1);
        EXPECT_EQ(token.left(3).toInt(), code) << token.toStdString();
        const Result<Token> back = payload::recode(token);
        if (back) EXPECT_EQ(*back, token);
        else ADD_FAILURE() << token.toStdString() << ": " << back.failure().message.toStdString();
    }
}

// Each "/"-list member writes its code's whole list: on its dialog's defaults, and with the
// mobile number and the DDE source that have none.
TEST(CatalogueWalkTest, EveryListComposedIsItsCodesWholeList) {
    const auto answers = [](int code) -> std::vector<ScriptedDialogHost::Answer> {
        if (code == fn::SendSms) return {ok(type_in("T_mobil", QStringLiteral("0912345678")))};
        if (code != fn::Imported) return {};
        return {ok([](DialogModel& m) {
            auto& source = dynamic_cast<ImportSourceModel&>(m);
            ASSERT_TRUE(source.choose_bar(int(source.bars().indexOf(QStringLiteral(" ")))));
            source.type_topic(QStringLiteral("ABC|Quote"));
            source.type_item(QStringLiteral("TX.Price"));
            source.type_name(QStringLiteral("台指"));
        })};
    };
    std::set<int> lists, composed;
    for (const FunctionCodeInfo& info : kFunctionCodes) {
        if (info.family != PayloadFamily::SlashArgs) continue;
        SCOPED_TRACE(info.code);
        lists.insert(info.code);
        CatalogueFixture f;
        f.set_program({});
        if (!f.press(HostKind::editor, info.code, answers(info.code))) continue;
        const std::set<int> written = testing::expect_whole_lists({f.tokens(HostKind::editor).join(kTokenSeparator)});
        composed.insert(written.begin(), written.end());
    }
    EXPECT_EQ(composed, lists);
}

// 編輯 on a token of each code in use composes it again in its place.
TEST(CatalogueWalkTest, EditRecomposesATokenOfEveryCodeInUse) {
    for (int code = 100; code <= 326; ++code) {
        if (!in_use(code)) continue;
        SCOPED_TRACE(code);
        CatalogueFixture f;
        f.set_program({});
        for (int i = 0; i < 8; ++i) f.prompter_.answers.push_back(QStringLiteral("x"));
        if (!f.press(HostKind::editor, code, {})) continue;  // the defaults refused; the first test tells
        EditorModel& e = f.editor_;
        e.program().token_cursor = 0;
        e.edit_token();
        const QStringList tokens = f.tokens(HostKind::editor);
        ASSERT_EQ(tokens.size(), 1);
        EXPECT_EQ(tokens[0].left(3).toInt(), code);
    }
}

}  // namespace
}  // namespace kavo::testing_catalogue
