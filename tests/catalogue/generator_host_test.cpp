// The generator's line as a host of the one catalogue, beside the editor's: what both give alike,
// where the generator's own policy differs, and the texts it keeps beside its tokens.
#include "catalogue_fixture.h"
#include "editor/editor_keys.h"
#include "editor/keyword_table.h"
#include "strategy/render/token_renderer.h"

#include <Qt>

namespace kavo::testing_catalogue {
namespace {

using Answers = std::vector<ScriptedDialogHost::Answer>;

// Both picks match by the item's text, and pick asserts that the field offers it, so a caption
// missing from the box fails the test instead of leaving the default in place.
Acts series_at(const QString& position, const QString& period) {
    return all_of({pick("Cb1", position), pick("Cb2", period)});
}
// The period is left empty, so the indicator dialog keeps the kind it opened with, and the count
// goes into the first parameter box alone. That is why the 22-bar row below expects 5分 in its text
// without picking it.
ScriptedDialogHost::Answer bars(const QString& count) {
    return ok(indicator({QStringLiteral(" "), {}, {count}}));
}

// The code a letter key and its picker's entry reach in the generator's line.
int code_by_key(int key, const QString& entry) {
    // Takes the same two steps as a key press: the key gives a picker letter, then letter and
    // entry give the code. A key that opens no picker, or an entry the letter does not have, ends
    // as -1.
    const std::optional<GeneratorKey> k = generator_key(key, false);
    if (!k || k->action != GeneratorKeyAction::Picker) return -1;
    return keyword_code(k->letter, entry).value_or(-1);
}

// Each row is pressed in the editor and then in the generator. Both must store the same token; the
// text may differ only where the row names a text for the generator.
TEST(GeneratorHost, ComposesAsTheEditorDoesWhereNothingOfItsOwnApplies) {
    struct Pair {
        const char* what;
        int code;
        // A function of the host, because the same choice can carry another caption in each one:
        // the first variable is picked as 量能 in the editor and as Va in the generator. Calling it
        // per press also gives each host a fresh set of answers.
        Answers (*answers)(HostKind);
        QString token;
        QString editor_text;
        QString generator_text;  // empty: the editor's
        QString message = {};
    };
    // The token is compared whole, so its runs of spaces count as much as its digits; one space
    // more or less fails the row.
    const QString rank = u("1870A進出貨量  40    10     ") + QString(8, u' ') + u("15");
    // A token starts with its three-digit code. With 22 bars, 151 gives 1510D22: the code, a 0,
    // the letter D that goes with 5分, then the count as typed. A row with an empty token expects a
    // refusal and must name its message.
    const std::vector<Pair> pairs = {
        // The chosen period's letter in both: 月 is «C», 週 «B», 日 «A».
        {"160 on 月", fn::SwingHigh, [](HostKind) { return Answers{ok(series_at(u(" "), u("月")))}; }, u("1600C"),
         u("月_前波高點"), {}},
        {"164 on 週", fn::BarDistance, [](HostKind) { return Answers{ok(pick("Cb3", u("週")))}; }, u("1640Bab"),
         u("週_K線距離(Va , Vb)"), {}},
        {"159 on 日", fn::IndexChange, [](HostKind) { return Answers{ok()}; }, u("1590A"), u("加權漲跌點"), {}},
        {"187", fn::RangeRank, [](HostKind) { return Answers{ok()}; }, rank,
         u("區間條件排序( 進出貨量 , 40 , >= 0 , 遞減 , 5 )"), {}},
        {"151 with 22 bars", fn::RangeHigh, [](HostKind) { return Answers{bars(u("22"))}; }, u("1510D22"),
         u("5分_區間最高價( 22 )"), {}},
        {"151 with 241 bars", fn::RangeHigh, [](HostKind) { return Answers{bars(u("241"))}; }, {}, {}, {},
         u("K線數不可大於240!!")},
        {"Log through the key map", code_by_key(Qt::Key_L, u("Log")),
         [](HostKind) { return Answers{ok(pick("Cb1", u("Vb")))}; }, u("133101"), u("Log( Vb )"), {}},
        // The editor's Va is renamed; the generator's captions stay its own.
        {"Sqr on a renamed Va", fn::Sqr,
         [](HostKind h) { return Answers{ok(pick("Cb1", h == HostKind::editor ? u("量能") : u("Va")))}; },
         u("130100"), u("Sqr( 量能 )"), u("Sqr( Va )")},
    };
    // The Log row took its code from the lookup while the table was built. Stopping here keeps a
    // failed lookup, -1, from being pressed as a code.
    ASSERT_EQ(code_by_key(Qt::Key_L, u("Log")), fn::Log);
    for (const Pair& p : pairs) {
        CatalogueFixture f;
        // The rename is made once and stays in force for both hosts, so the generator's turn shows
        // that its captions do not follow the editor's.
        ASSERT_TRUE(f.editor_.palette_captions().set_caption(fn::Va, u("量能")));
        for (HostKind h : kBothHosts) {
            SCOPED_TRACE(std::string(host_name(h)) + ": " + p.what);
            // Both hosts report to the one notifier, so a message left from the editor's turn
            // would be counted against the generator.
            f.notifier_.messages.clear();
            const QStringList before = f.tokens(h);
            const bool inserted = f.press(h, p.code, p.answers(h));
            EXPECT_EQ(inserted, !p.token.isEmpty());
            if (!inserted) {
                EXPECT_EQ(f.tokens(h), before);
                EXPECT_EQ(f.notifier_.messages, QStringList{p.message});
                continue;
            }
            EXPECT_EQ(f.tokens(h), QStringList{p.token});
            const QString text = h == HostKind::generator && !p.generator_text.isEmpty() ? p.generator_text : p.editor_text;
            EXPECT_EQ(f.texts(h), QStringList{text});
            EXPECT_TRUE(f.notifier_.messages.isEmpty()) << f.notifier_.messages.join(u'\n').toStdString();
        }
    }
}

TEST(GeneratorHost, OffersTheNamesOfEveryGridFirstAppearanceFirstAndNeverTheLineBeingEdited) {
    const QString long_name = u("abcdefghijklmnopqrstuvwxy");
    // The lines cover a name that comes back (a), an order that is not alphabetical (b before a)
    // and a name of 25 characters.
    QList<TokenLine> grids{u("270b|008|270a"), u("270a|270") + long_name, u("270c")};
    // Past 255 the list grows.
    for (int i = 0; i < 300; ++i) grids << u("270n%1").arg(i);
    // The second a adds nothing, and the long name is offered by its first 20 characters, up to t.
    // With the 300 numbered names the list comes to 304 entries.
    QStringList expected{u("b#"), u("a#"), long_name.left(20) + u'#', u("c#")};
    for (int i = 0; i < 300; ++i) expected << u("n%1#").arg(i);

    CatalogueFixture f;
    f.grid_lines_ = grids;
    // zz stands on the edited line and in no grid. The exact comparison with the expected list
    // below therefore fails if the line's own names are offered.
    ASSERT_TRUE(f.generator_.insert(u("270zz"), u("zz#")));
    QStringList offered;
    // Runs while the dialog is open and copies the offered items in their order. Only those ending
    // in # are kept, which drops the variables' captions.
    const Acts look = [&](DialogModel& m) {
        auto& t = dynamic_cast<TableDialogModel&>(m);
        // The declared names follow the variables' captions.
        for (const QString& item : t.offered(t.field_index("Cb1")))
            if (item.endsWith(u'#')) offered << item;
    };
    // The look comes before the pick, so it sees the list untouched. n299 is the last of the 304
    // entries, so picking it shows that the entries past 255 can be chosen as well as listed.
    ASSERT_TRUE(f.press(HostKind::generator, fn::Sqr, {ok(all_of({look, pick("Cb1", u("n299#"))}))}));
    EXPECT_EQ(offered, expected);
    // The operand keeps its # behind the code 130, whereas a 270 token in the grids holds the bare
    // name. The last token is read because zz already stands before it.
    EXPECT_EQ(f.generator_.tokens().last(), u("130n299#"));
    EXPECT_EQ(f.generator_.texts().last(), u("Sqr( n299# )"));
}

// 自訂變數 offers the current grid's names alone, where Debug and 歷史變數 offer every grid's.
TEST(GeneratorHost, NamedVariableOffersTheCurrentGridsNamesAlone) {
    CatalogueFixture f;
    f.current_grid_lines_ = {u("270a|008|270b"), u("270a")};
    // c is put in a line ahead of the current grid's, so it must come first where every grid is
    // offered and be absent for 自訂變數.
    f.grid_lines_ = QList<TokenLine>{u("270c")} + f.current_grid_lines_;
    struct Offered {
        int code;
        QString preset;
    };
    // The expected preset is 變數1 followed by the names, joined by slashes, with the repeated a
    // listed once.
    for (const Offered& o : {Offered{fn::Named, u("變數1/a/b")}, Offered{fn::Debug, u("變數1/c/a/b")},
                             Offered{fn::HistoryVariable, u("變數1/c/a/b")}}) {
        SCOPED_TRACE(o.code);
        // Cancelling is enough here: the preset is read from the exchange after the dialog has
        // closed, and nothing goes onto the line that the later token check reads.
        f.press(HostKind::generator, o.code, {cancel()});
        EXPECT_EQ(f.exchange_.preset, o.preset);
    }
    ASSERT_TRUE(f.press(HostKind::generator, fn::Named, {ok(pick("Cb1", u("b")))}));
    EXPECT_EQ(f.generator_.tokens(), QStringList{u("270b")});
    EXPECT_EQ(f.generator_.texts(), QStringList{u("b#")});
    // Only the current grid is emptied; the other list still holds a, b and c. The preset must
    // shrink to 變數1 with no trailing slash, not fall back to the names of every grid.
    f.current_grid_lines_.clear();
    f.press(HostKind::generator, fn::Named, {cancel()});
    EXPECT_EQ(f.exchange_.preset, u("變數1"));
}

// The generator's palette against its own lists: codes 000-098, 100-199 and 200 on.
TEST(GeneratorHost, ThePaletteHasTheButtonsOfItsLists) {
    // Both ends belong to the run, so a lone code is written with the same number twice.
    struct Run {
        int first;
        int last;
    };
    const std::vector<Run> buttons = {
        {0, 21}, {23, 29}, {31, 35}, {37, 37}, {59, 62}, {65, 65}, {69, 90}, {93, 98},
        {100, 111}, {114, 120}, {122, 125}, {127, 132}, {138, 155}, {157, 157}, {165, 165}, {169, 173},
        {175, 178}, {180, 181}, {185, 185}, {188, 198},
        {200, 200}, {207, 232}, {235, 270}, {272, 273}, {300, 309}, {312, 325},
    };
    // Every code is checked both ways: one inside a run must have a button, and one in a gap, such
    // as 22 or 30, must have none. Adding or removing a button means changing the runs too.
    for (int code = 0; code < kFunctionCodeCount; ++code) {
        bool listed = false;
        for (const Run& r : buttons) listed = listed || (code >= r.first && code <= r.last);
        EXPECT_EQ(has_generator_palette_button(code), listed) << code;
    }
}

TEST(GeneratorHost, EditOnATokenWithoutAMemberInsertsNothing) {
    for (int code : {int(fn::Unused112), int(fn::Unused113)}) {
        SCOPED_TRACE(code);
        CatalogueFixture f;
        ASSERT_TRUE(f.generator_.insert(u("000"), u("+")));
        // The token is put on the line directly, not through a press, since the catalogue is not
        // what supplies it here.
        ASSERT_TRUE(f.generator_.insert(QStringLiteral("%1").arg(code), u("?")));
        // Editing works on the token after the caret. Stepping left once puts the caret between
        // the two tokens, which the assertion on the code confirms before the edit.
        f.generator_.left();
        const QStringList tokens = f.generator_.tokens();
        const int cursor = f.generator_.cursor();
        ASSERT_EQ(f.generator_.code_after_caret(), code);
        edit_generator_token(f.generator_, &f.generator_host_, &f.notifier_);
        EXPECT_EQ(f.generator_.tokens(), tokens);
        EXPECT_EQ(f.generator_.cursor(), cursor);
        // The edit has to end silently: neither a dialog nor a message, besides leaving tokens and
        // cursor alone.
        EXPECT_TRUE(f.dialogs_.shown.empty());
        EXPECT_TRUE(f.notifier_.messages.isEmpty());
    }
}

TEST(GeneratorHost, LenAndTrimOfferNoStalePieceOfAnEarlierDialog) {
    for (int code : {int(fn::Len), int(fn::Trim)}) {
        SCOPED_TRACE(code);
        CatalogueFixture f;
        f.grid_lines_ = {u("270abc")};
        // Stands for what an earlier dialog left in the shared exchange. Split at the slash it
        // would show up as two items, so both pieces are looked for.
        f.exchange_.value1 = u("stale/piece");
        QStringList offered{u("not looked at")};
        const Acts look = [&](DialogModel& m) {
            auto& t = dynamic_cast<TableDialogModel&>(m);
            offered = t.offered(t.field_index("Cb1"));
        };
        ASSERT_TRUE(f.press(HostKind::generator, code, {ok(all_of({look, pick("Cb1", u("S2$"))}))}));
        EXPECT_FALSE(offered.contains(u("stale")) || offered.contains(u("piece"))) << offered.join(u' ').toStdString();
        // The grid declares abc, yet these two dialogs must not offer it, unlike Sqr, which lists
        // the declared names.
        EXPECT_FALSE(offered.contains(u("abc#"))) << offered.join(u' ').toStdString();
        EXPECT_EQ(f.generator_.tokens(), QStringList{QString::number(code) + u("101")});
    }
}

// Where the generator's own texts would differ from the rendered ones, the line keeps the
// rendered text, so that a grid row reads as the compiled program reads in the editor.
TEST(GeneratorHost, TheLineKeepsTheRenderedTextWhereTheGeneratorsOwnWouldDiffer) {
    struct Difference {
        const char* what;
        int code;
        Answers answers;
        std::optional<QString> typed;  // the input box's answer, for the codes that ask there
        // Compared only for rows that are kept, where it must differ from the rendered text; a
        // refused row has no text on the line to compare.
        QString generator_own;         // the text the generator would compose itself
        QString kept;                  // empty: refused
        QString message = {};
    };
    // Ninety characters, past the 80 that the refusal names.
    const QString long_text = QString(90, u'字');
    const std::vector<Difference> cases = {
        {"209 answered 014", fn::Mfi, {ok(type_in("Cb3", u("014")))}, {}, u("5分_MFI( 014 )"), u("5分_MFI( 14 )")},
        {"125 plays without limit", fn::PlaySound, {}, u("ding.wav"), u("播放聲音( ding.wav )"),
         u("播放聲音( ding.wav , 不限 )")},
        // An answer longer than the renderer reads is refused, so no row shows it cut.
        {"216 answered past what is read", fn::DataCount, {}, long_text, u("資料數( ") + long_text + u(" )"), {},
         u("「資料數」的參數格式不對：文字超過 80 個字")},
        // A declared name is at most 20 characters, so no longer one reaches a row.
        {"270 of 25 characters", fn::Named, {ok(type_in("Cb1", u("abcdefghijklmnopqrstuvwxy")))}, {},
         u("abcdefghijklmnopqrstuvwxy#"), {}, u("變數名稱最多20個字!!")},
    };
    for (const Difference& c : cases) {
        SCOPED_TRACE(c.what);
        CatalogueFixture f;
        // Codes that ask through the input box take their answer from the prompter; the others
        // answer through the dialog host.
        if (c.typed) f.prompter_.answers.push_back(c.typed);
        const bool inserted = f.press(HostKind::generator, c.code, c.answers);
        ASSERT_EQ(inserted, !c.kept.isEmpty()) << f.notifier_.messages.join(u'\n').toStdString() << " "
                                                << f.generator_.texts().join(u' ').toStdString();
        if (!inserted) {
            EXPECT_TRUE(f.generator_.tokens().isEmpty());
            EXPECT_EQ(f.notifier_.messages.value(0), c.message);
            continue;
        }
        Token token = f.generator_.tokens().value(0);
        // Default captions are used, not the editor's, as the generator's line shows variables
        // under its own names.
        const PaletteCaptions captions;
        // The stored token is rendered again and must give the very text on the line. For 209 the
        // typed 014 is kept as 14, so text and token cannot drift apart.
        const Result<QString> rendered = render_token(token, RenderContext{captions, nullptr, &f.notifier_});
        ASSERT_TRUE(rendered.ok());
        EXPECT_EQ(f.generator_.texts(), QStringList{*rendered});
        EXPECT_EQ(*rendered, c.kept);
        // Keeps the row meaningful: if the two texts became equal, it would no longer show a
        // difference.
        EXPECT_NE(*rendered, c.generator_own);
    }
}

TEST(GeneratorHost, ABadInputOrACancelLeavesTheLineItsCountAndItsCaret) {
    // Like bars, but for several parameter boxes; a box given no value keeps what the dialog put
    // there.
    const auto params = [](std::vector<std::optional<QString>> p) { return ok(indicator({QStringLiteral(" "), {}, std::move(p)})); };
    const auto statistic = [](const QString& parameter) {
        return ok(all_of({pick("Cb0", u("陣列1")), type_in("Cb1", u("1")), type_in("Cb2", u("250")), type_in("Cb3", parameter)}));
    };
    struct Bad {
        const char* what;
        int code;
        Answers answers;
        QString message;  // empty: none
    };
    // The numeric limits are tested one past the edge: 241 against 240 bars and 181 against 180
    // for KD. Other rows give text that is no number, or cancel.
    const std::vector<Bad> cases = {
        {"151 with 241 bars", fn::RangeHigh, {params({u("241")})}, u("K線數不可大於240!!")},
        {"207 with 241 bars", fn::AverageTrend, {params({u("241")})}, u("K線數不可大於240!!")},
        {"246 with 241 bars", fn::AverageCrossState, {params({u("241"), u("20")})}, u("K線數不可大於240!!")},
        {"151 with abc", fn::RangeHigh, {params({u("abc")})}, u("abc不是數字!!")},
        {"247 with 181", fn::KdCrossState, {params({u("181")})}, u("KD不可大於180!!")},
        {"247 with x", fn::KdCrossState, {params({u("x")})}, u("x不是數字!!")},
        {"248 with 6 x 9", fn::MacdCrossState, {params({u("6"), u("x"), u("9")})}, u("K線數必須是數字!!")},
        {"263 with 9999900", fn::ArrayEma, {statistic(u("9999900"))}, u("欄位資料輸入錯誤，請檢查確認!!")},
        {"267 with five digits", fn::SendSms, {ok(type_in("T_mobil", u("12345")))}, u("手機號碼不正確!!")},
        {"216 left empty", fn::DataCount, {}, {}},
        {"270 of 25 characters", fn::Named, {ok(type_in("Cb1", u("abcdefghijklmnopqrstuvwxy")))}, u("變數名稱最多20個字!!")},
        {"272 cancelled", fn::Imported, {cancel()}, {}},
        {"246 cancelled", fn::AverageCrossState, {cancel()}, {}},
        {"223 cancelled", fn::Text, {cancel()}, {}},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        CatalogueFixture f;
        ASSERT_TRUE(f.generator_.insert(u("000"), u("+")));
        ASSERT_TRUE(f.generator_.insert(u("001"), u("-")));
        // The caret now stands between the two tokens, at cursor 2. A token inserted by mistake
        // would split them, and a caret moved by a failed press would show in the cursor.
        f.generator_.left();
        // Of these rows only 216 asks through the prompter, so its answer is queued there and its
        // list of dialog answers is empty.
        if (c.code == fn::DataCount) f.prompter_.answers.push_back(u(""));
        EXPECT_FALSE(f.press(HostKind::generator, c.code, c.answers));
        EXPECT_EQ(f.generator_.tokens(), (QStringList{u("000"), u("001")}));
        EXPECT_EQ(f.generator_.texts(), (QStringList{u("+"), u("-")}));
        EXPECT_EQ(f.generator_.count(), 2);
        EXPECT_EQ(f.generator_.cursor(), 2);
        // With no message shown, value(0) gives an empty string, so the same comparison serves the
        // rows that expect silence. The size check after it rules out a second message.
        EXPECT_EQ(f.notifier_.messages.value(0), c.message);
        EXPECT_LE(f.notifier_.messages.size(), 1);
    }
}

}  // namespace
}  // namespace kavo::testing_catalogue
