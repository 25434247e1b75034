/*
 * Checks the writers and readers of two stored formats, compiled programs (.rda) and generator
 * settings (.sda), both lists of items laid out in one container format. A test writes a file
 * through the fixture, then looks at it on one of three levels: the raw bytes, the list of items,
 * or the program or settings read back. Settings come back in two steps: the file is read into a
 * GeneratorFile, which is then applied over settings and grids that already hold values, so the
 * tests also pin what a file leaves alone. Random filler comes from fixed seeds, which makes the
 * written bytes repeatable. Refusals are checked together with the old file, which must keep its
 * bytes.
 */
#include "generator/generator_files.h"

#include "strategy/program/container.h"
#include "strategy/program/program_file.h"
#include "strategy_program/program_fixture.h"
#include "support/qt_printers.h"
#include "support/scripted_file_dialogs.h"
#include "support/utf8.h"

#include <QFileInfo>
#include <functional>

namespace kavo {
namespace {

using testing::kGuid;
using testing::stream_layout;

// Ends in a space on purpose: the header and read-back tests compare it whole, so a writer or
// reader that trimmed titles would fail them.
const QString kPresetTitle = u("WLN程式交易策略平台 ");
const QByteArray kOldFile = "\"old\"\r\n";

// The stream of a container as the layout lays it: every item, its "~", then the end mark.
QString stream_of(const QStringList& items) { return items.join(u'~') + (items.isEmpty() ? u("～") : u("~～")); }

// Row i holds the line "017|025i", so row 12 is "017|02512" and the rows of a grid differ from
// each other. The default text has two words parted by a full-width space, one for each of the two
// tokens, because a row whose words and tokens differ in number is refused when the file is
// opened.
QList<ConditionRow> rows_of(int count, const QString& text = u("如果　數")) {
    QList<ConditionRow> rows;
    for (int i = 0; i < count; ++i) rows.append({u("017|025%1").arg(i), text});
    return rows;
}

// The counts go to the grids in index order and grids past the end of the list stay empty: {3, 0,
// 2} gives grid 0 three rows, grid 1 none, grid 2 two. Pass no more counts than there are grids,
// since nothing here checks the index.
GeneratorGridRows grid_rows(std::initializer_list<int> counts, const QString& text = u("如果　數")) {
    GeneratorGridRows grids;
    int g = 0;
    for (int n : counts) grids[size_t(g++)] = rows_of(n, text);
    return grids;
}

class GeneratorFilesTest : public testing::ProgramFileTest {
protected:
    // The generator is seeded afresh on each call, so equal arguments must give equal bytes. The
    // header test depends on this and passes another seed to get other filler.
    Status compile_to(const QString& name, const QList<TokenLine>& lines, const QString& title = kPresetTitle,
                      const QString& period = u("5分線"), quint32 seed = 3) {
        QRandomGenerator random(seed);
        return write_compiled_program(drives_, path(name), title, period, lines, kGuid, big5_, random);
    }

    // Returns the Status instead of asserting on it, because the same helper serves the tests that
    // expect a refusal.
    Status save_to(const QString& name, const GeneratorSettings& settings, const GeneratorGridRows& grids) {
        QRandomGenerator random(5);
        return write_generator_settings(drives_, path(name), kPresetTitle, settings, grids, kGuid, big5_, random);
    }

    // Goes straight to the container writer, past the checks of the settings writer, so a test can
    // store item lists that write_generator_settings would not produce. It returns void because
    // the ASSERT macros of GoogleTest need that.
    void put_items(const QString& name, const QStringList& items) {
        QRandomGenerator random(6);
        const Status written = write_container(drives_, path(name), QString(), items, kGuid, big5_, random);
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
    }

    Result<GeneratorFile> open(const QString& name) { return read_generator_settings(drives_, path(name), big5_); }

    // Saved and opened into `into`, which must read.
    void round_trip(const GeneratorSettings& saved, const GeneratorGridRows& grids, GeneratorSettings& into,
                    ConditionGrids& into_grids) {
        // Both steps must succeed before anything is applied. The name is reused, so a test that
        // loops overwrites the previous file and reads only the latest one.
        ASSERT_TRUE(save_to(u("rt.sda"), saved, grids).ok());
        const Result<GeneratorFile> file = open(u("rt.sda"));
        ASSERT_TRUE(file.ok()) << file.error().toStdString();
        // Lays the file over what the caller passed in. Whatever the file does not hold keeps the
        // caller's value, which is how tests tell a stored setting from one that is not.
        apply_generator_file(*file, into, into_grids);
    }

    // The common starting point, const so that each test changes a copy. The tables of single
    // changes further down rely on its values: a change that sets a value it already has would
    // alter no field and fail.
    const GeneratorSettings defaults_ = loaded_generator_settings(u("a.wav"));
};

// Each refused character has a role in the stored form: "|" parts fields, "~" follows an item, "～"
// ends the stream and the double quote encloses a line on disk. The full-width space and comma in
// the third case are ordinary text.
TEST(StoredTextRefusal, TheItemAndFieldEndsAreRefused) {
    const std::pair<const char*, bool> cases[] = {
        {"", false},        {"c:\\cmd.txt", false}, {"台指　期，Va", false}, {"a|b", true},
        {"~", true},        {"週～", true},          {"say \"x\"", true},    {"|", true},
    };
    for (const auto& [text, refused] : cases) {
        const std::optional<QString> refusal = stored_text_refusal(u(text));
        EXPECT_EQ(refusal.has_value(), refused) << text;
        EXPECT_EQ(refusal.value_or(QString()), refused ? u("此欄位不可包含 | ~ ～ 或 \" 字元!!") : QString());
    }
}

TEST_F(GeneratorFilesTest, CompiledHeaderHoldsTheTitleFillerAndRowDigitAtColumnFifty) {
    // One line of five tokens. It is stored as the period code 102, the token count 5 and the five
    // tokens as items of their own, so the "|" between tokens does not reach the stream and is
    // missing from the alphabet below.
    const QList<TokenLine> program{u("017|2422倉位多空/1|009|0250|021")};
    // The filler's alphabet: "~", "～", then the items' characters.
    const QString alphabet = u("~～1025794倉位多空/");
    // An empty title is replaced by a default one. The 47-character title is the longest accepted:
    // it fills indexes 0 to 46, "～" takes 47, one filler character takes 48, and the row digit
    // still has its place at 49.
    const std::pair<QString, QString> cases[] = {
        {kPresetTitle, kPresetTitle},
        {QString(), u("KAVO程式交易策略平台")},
        {QString(47, u'台'), QString(47, u'台')},
    };
    for (const auto& [title, shown] : cases) {
        SCOPED_TRACE(shown.toStdString());
        ASSERT_TRUE(compile_to(u("h.rda"), program, title).ok());
        const QStringList on_disk = lines(u("h.rda"));
        ASSERT_GE(on_disk.size(), 2);
        const QString header = on_disk[0];
        // Counted in characters, not bytes; in Big5 a Chinese character takes two bytes.
        ASSERT_EQ(header.size(), 52);
        EXPECT_EQ(header.left(shown.size() + 1), shown + u("～"));
        EXPECT_TRUE(header[49].isDigit());
        // Starts just after the "～" that closes the title. Index 49 is skipped because the digit
        // there has a meaning for the layout and need not come from the filler's alphabet.
        for (qsizetype i = shown.size() + 1; i < 52; ++i) {
            EXPECT_TRUE(i == 49 || alphabet.contains(header[i])) << i;
        }
        // Quoted, in Big5, CR LF.
        const Result<QByteArray> big5 = big5_.encode(header);
        ASSERT_TRUE(big5.ok());
        EXPECT_TRUE(bytes(u("h.rda")).startsWith('"' + *big5 + "\"\r\n"));
        // The body is laid out by the row digit of this very header.
        EXPECT_EQ(stream_layout(on_disk).stream,
                  stream_of({u("102"), u("5"), u("017"), u("2422倉位多空/1"), u("009"), u("0250"), u("021")}));

        // One seed, one file; another seed, other filler.
        const QByteArray first = bytes(u("h.rda"));
        ASSERT_TRUE(compile_to(u("h.rda"), program, title).ok());
        EXPECT_EQ(bytes(u("h.rda")), first);
        ASSERT_TRUE(compile_to(u("h.rda"), program, title, u("5分線"), 4).ok());
        EXPECT_NE(bytes(u("h.rda")), first);
    }
}

TEST_F(GeneratorFilesTest, CompiledProgramsReadBackAsTheirLines) {
    // Two items a line plus the period code make 4001 items, so this case reaches the limit of
    // 2000 lines while staying under that of 5001 items.
    QList<TokenLine> full_length(2000, u("019"));
    // 1250 lines of three tokens: 5001 items, all the room there is.
    QList<TokenLine> full_items(1250, u("017|0251|021"));
    struct Case {
        const char* name;
        QString period;
        QList<TokenLine> lines;
        QStringList items;  // the first few
        int period_file_number;
    };
    // The first item is the period's file number and each line follows as its token count and
    // tokens. An empty line is stored as a bare "0", so the three lines of the "empty lines" case
    // become 0, then 1 and 019, then 0.
    const Case cases[] = {
        {"300 minutes", u("300分線"), {u("017")}, {u("111"), u("1"), u("017")}, 111},
        {"five tokens",
         u("5分線"),
         {u("017|2422倉位多空/1|009|0250|021")},
         {u("102"), u("5"), u("017"), u("2422倉位多空/1"), u("009"), u("0250"), u("021")},
         102},
        {"empty lines", u("15分線"), {QString(), u("019"), QString()}, {u("104"), u("0"), u("1"), u("019"), u("0")}, 104},
        {"a bare show", u("10分線"), {u("024")}, {u("103"), u("1"), u("024")}, 103},
        {"2000 lines", u("60分線"), full_length, {u("107"), u("1"), u("019")}, 107},
        {"5001 items", u("150分線"), full_items, {u("110"), u("3"), u("017")}, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Status written = compile_to(u("p.rda"), c.lines, kPresetTitle, c.period);
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
        // The items are checked before the program is read, so an error that writer and reader
        // share, and that would cancel out in the round trip, still shows.
        const Result<ContainerContent> content = read_container(drives_, path(u("p.rda")), big5_);
        ASSERT_TRUE(content.ok());
        EXPECT_EQ(content->items.mid(0, c.items.size()), c.items);

        StrategyProgram program;
        TitleWindow window;
        ASSERT_TRUE(read_program_file(drives_, path(u("p.rda")), big5_, program, window).ok());
        EXPECT_EQ(window.title, kPresetTitle);
        // The reader takes 100 off the file number: 111, the 300-minute period, becomes
        // program_period 11.
        EXPECT_EQ(program.program_period, c.period_file_number - 100);
        // A last line that is empty is a count closing the items, which the reader leaves as the
        // empty line past the program's end it is anyway.
        qsizetype count = c.lines.size();
        while (count > 0 && c.lines[count - 1].isEmpty()) --count;
        EXPECT_EQ(program.line_count, count);
        // Runs over all lines given, past line_count too, so a dropped last line must still read
        // as empty. In the "empty lines" case line_count is 2, the leading empty line included,
        // yet index 2 is compared as well.
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            // A bare 024 comes back with its missing part filled in, so here the text read differs
            // from the text written.
            const QString expected = c.lines[i] == u("024") ? u("024U◎0") : c.lines[i];
            ASSERT_EQ(program.program_lines[i], expected) << i;
        }
    }
}

TEST_F(GeneratorFilesTest, RefusedProgramsLeaveTheOldFile) {
    const QString long_token = QString(40, u'台');
    // Four tokens of 44 characters. A thousand such lines make 1 + 1000 * 5 = 5001 items, exactly
    // what is allowed, so that case is stopped by the 2000 container lines and not by the item
    // count.
    const QString four_long = QStringList(4, u("223^") + long_token).join(u'|');
    // One token over the limit of 200 in a single line, while the program as a whole stays far
    // below 5001 items.
    QStringList many_tokens(201, u("0251"));
    struct Case {
        const char* name;
        QString title;
        QList<TokenLine> lines;
        QString message;  // a part of the refusal
    };
    const Case cases[] = {
        {"2001 lines", kPresetTitle, QList<TokenLine>(2001, u("019")), u("超過 2000 行")},
        {"5005 items", kPresetTitle, QList<TokenLine>(1251, u("017|0251|021")), u("超過 5001 個")},
        {"2000 container lines", kPresetTitle, QList<TokenLine>(1000, four_long), u("檔案容量（2000 行）")},
        {"a 48-character title", QString(48, u'台'), {u("019")}, u("程式標題最多 47 個字")},
        {"a title holding ～", u("a～b"), {u("019")}, u("程式標題不可含有「～」")},
        {"a token holding ~", kPresetTitle, {u("223^a~b")}, u("「~」")},
        {"a token holding ～", kPresetTitle, {u("019"), u("223^a～b")}, u("行號20 含有「～」")},
        {"a token holding a quote", kPresetTitle, {u("223^a\"b")}, u("「\"」")},
        {"201 tokens", kPresetTitle, {many_tokens.join(u'|')}, u("超過 200 個")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for each case, so the comparison at the end speaks for this case alone.
        put(u("old.rda"), kOldFile);
        const Status written = compile_to(u("old.rda"), c.lines, c.title);
        ASSERT_FALSE(written.ok());
        EXPECT_TRUE(written.error().contains(c.message)) << written.error().toStdString();
        EXPECT_EQ(bytes(u("old.rda")), kOldFile);
    }
}

TEST_F(GeneratorFilesTest, BothWritersReportATargetTheyCannotWrite) {
    // Also the obstacle for the last target, which uses this file as if it were a folder.
    put(u("old.rda"), kOldFile);
    // In order: a path without a drive, one that climbs above the drive's root, one in a folder
    // that does not exist, and one below a plain file.
    const char* targets[] = {"mirvap\\x.rda", "c:\\..\\x.rda", "c:\\nofolder\\x.rda", "c:\\mirvap\\old.rda\\x.rda"};
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        QRandomGenerator random(1);
        const Status program =
            write_compiled_program(drives_, u(target), kPresetTitle, u("5分線"), {u("019")}, kGuid, big5_, random);
        EXPECT_FALSE(program.ok());
        EXPECT_FALSE(program.error().isEmpty());
        const Status settings =
            write_generator_settings(drives_, u(target), kPresetTitle, defaults_, {}, kGuid, big5_, random);
        EXPECT_FALSE(settings.ok());
        EXPECT_FALSE(settings.error().isEmpty());
    }
    EXPECT_EQ(bytes(u("old.rda")), kOldFile);
    // A failed write must not create the folder it lacked, nor land outside the drive: drive c: is
    // the folder "c" under dir_, so "c:\..\x.rda" would have ended up directly in dir_.
    EXPECT_FALSE(QFileInfo::exists(dir_.path() + u("/c/nofolder")));
    EXPECT_FALSE(QFileInfo::exists(dir_.path() + u("/x.rda")));
}

// Changing one setting changes one field of its line, and that field restores it alone.
TEST_F(GeneratorFilesTest, EverySideSettingHasItsFieldAndComesBack) {
    struct Case {
        int field;  // 0: not stored
        std::function<void(SideSettings&)> change;
    };
    // Field numbers count from 1 in the order of the stored line. Each change must set something
    // other than the default, or the comparison of fields finds no difference. A new stored
    // setting needs a row here and the 36 below raised; one that is not stored gets field 0.
    const Case cases[] = {
        {1, [](SideSettings& s) { s.entry.lots = u("3"); }},
        {2, [](SideSettings& s) { s.entry.from_opposite = false; }},
        {3, [](SideSettings& s) { s.entry.time_window = true; }},
        {4, [](SideSettings& s) { s.entry.window_from = u("900"); }},
        {5, [](SideSettings& s) { s.entry.window_to = u("1300"); }},
        {6, [](SideSettings& s) { s.entry.reference_price = u("收盤價"); }},
        {7, [](SideSettings& s) { s.entry.mark = u("多"); }},
        {8, [](SideSettings& s) { s.entry.sound = true; }},
        {9, [](SideSettings& s) { s.entry.sound_file = u("b.wav"); }},
        {10, [](SideSettings& s) { s.entry.limit = true; }},
        {11, [](SideSettings& s) { s.entry.limit_variable = u("Vb"); }},
        {12, [](SideSettings& s) { s.add_on.lots = u("2"); }},
        {13, [](SideSettings& s) { s.add_on.max_lots = u("5"); }},
        {14, [](SideSettings& s) { s.add_on.time_window = true; }},
        {15, [](SideSettings& s) { s.add_on.window_from = u("905"); }},
        {16, [](SideSettings& s) { s.add_on.window_to = u("1305"); }},
        {17, [](SideSettings& s) { s.add_on.reference_price = u("最高價"); }},
        {18, [](SideSettings& s) { s.add_on.mark = u("空"); }},
        {19, [](SideSettings& s) { s.add_on.sound = true; }},
        {20, [](SideSettings& s) { s.add_on.sound_file = u("c.wav"); }},
        {21, [](SideSettings& s) { s.add_on.limit = true; }},
        {22, [](SideSettings& s) { s.add_on.limit_variable = u("Vc"); }},
        {23, [](SideSettings& s) { s.exit.stop_loss = true; }},
        {24, [](SideSettings& s) { s.exit.stop_loss_scope = u("平均成本"); }},
        {25, [](SideSettings& s) { s.exit.stop_loss_points = u("Vd"); }},
        {26, [](SideSettings& s) { s.exit.take_profit = true; }},
        {27, [](SideSettings& s) { s.exit.take_profit_scope = u("平均成本"); }},
        {28, [](SideSettings& s) { s.exit.take_profit_points = u("40"); }},
        {29, [](SideSettings& s) { s.exit.trailing = true; }},
        {30, [](SideSettings& s) { s.exit.trailing_points = u("50"); }},
        {31, [](SideSettings& s) { s.exit.end_of_day = true; }},
        {32, [](SideSettings& s) { s.exit.end_of_day_time = u("1310"); }},
        {33, [](SideSettings& s) { s.exit.reference_price = u("最低價"); }},
        {34, [](SideSettings& s) { s.exit.mark = u("利"); }},
        {35, [](SideSettings& s) { s.exit.sound = true; }},
        {36, [](SideSettings& s) { s.exit.sound_file = u("d.wav"); }},
        {0, [](SideSettings& s) { s.entry.max_lots = u("9"); }},
        {0, [](SideSettings& s) { s.add_on.from_opposite = false; }},
    };
    const QStringList default_items = generator_settings_items(defaults_, {});
    for (const Side side : {Side::Long, Side::Short}) {
        // Items 1, 3 and 5 are counts, so the general line is item 2, the long side item 4 and the
        // short side item 6.
        const qsizetype item = side == Side::Long ? 4 : 6;
        const qsizetype other = side == Side::Long ? 6 : 4;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            GeneratorSettings changed = defaults_;
            c.change(changed.side(side));
            const QStringList items = generator_settings_items(changed, {});
            const QStringList fields = items[item].split(u'|');
            const QStringList before = default_items[item].split(u'|');
            ASSERT_EQ(fields.size(), 36);
            // Holds in both directions: field c.field must differ and the other 35 must not. With
            // field 0 no f matches, so the whole line must equal the default.
            for (int f = 1; f <= 36; ++f) EXPECT_EQ(fields[f - 1] != before[f - 1], f == c.field) << f;
            EXPECT_EQ(items[other], default_items[other]);

            // Starts from the defaults, not from the changed settings. A setting that is not
            // stored therefore stays at its default after the round trip, and the two comparisons
            // below swap their results for field 0.
            GeneratorSettings restored = defaults_;
            ConditionGrids grids(kGeneratorGridCount, GridKind::Generator);
            round_trip(changed, {}, restored, grids);
            EXPECT_EQ(restored == changed, c.field != 0);
            EXPECT_EQ(restored == defaults_, c.field == 0);
        }
    }
}

TEST_F(GeneratorFilesTest, EveryGeneralSettingHasItsFieldAndComesBack) {
    struct Case {
        int field;
        std::function<void(GeneralSettings&)> change;
        const char* stored;
    };
    // The route box is stored inverted: system_route true gives "0" and false gives "1", while
    // market_price and sms are stored as they are. The period has no field here because it is item
    // 0 of the file.
    const Case cases[] = {
        {1, [](GeneralSettings& g) { g.product = u("TE 電子期"); }, "TE 電子期"},
        {2, [](GeneralSettings& g) { g.system_route = true; }, "0"},
        {3, [](GeneralSettings& g) { g.command_file = u("d:\\order.txt"); }, "d:\\order.txt"},
        {4, [](GeneralSettings& g) { g.market_price = false; }, "0"},
        {5, [](GeneralSettings& g) { g.sms = true; }, "1"},
        {6, [](GeneralSettings& g) { g.mobile = QString(); }, ""},
    };
    // Pins the default line as a literal. The expected lines in the loop are built from the
    // writer's own output, so without this an error common to them all would go unseen.
    EXPECT_EQ(generator_settings_items(defaults_, {})[2], u("TX 台指期|1|c:\\cmd.txt|1|0|0912345678"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        GeneratorSettings changed = defaults_;
        c.change(changed.general);
        QStringList expected = generator_settings_items(defaults_, {})[2].split(u'|');
        expected[c.field - 1] = u(c.stored);
        EXPECT_EQ(generator_settings_items(changed, {})[2], expected.join(u'|'));

        GeneratorSettings restored = defaults_;
        ConditionGrids grids(kGeneratorGridCount, GridKind::Generator);
        round_trip(changed, {}, restored, grids);
        EXPECT_EQ(restored, changed);
    }
}

TEST_F(GeneratorFilesTest, AllSettingsAndRowsComeBackWithTheGridsReset) {
    GeneratorSettings saved = new_file_generator_settings(u("z.wav"));
    // These braces fill the members by position, period first and mobile last. Reordering members
    // of like type would still compile and put values under the wrong names.
    saved.general = {u("300分線"), u("MTX 小台指期"), true, u("e:\\c.txt"), false, true, u("0987654321")};
    for (SideSettings* side : {&saved.long_side, &saved.short_side}) {
        // The tag goes into lots and file names, so the long side gets 41 and "e1.wav" where the
        // short side gets 42 and "e2.wav". Sides that were swapped on the way would not compare
        // equal.
        const QString tag = side == &saved.long_side ? u("1") : u("2");
        side->entry = {u("4") + tag, u("1"), false, true, u("900"), u("1200"), true, u("Vq"), u("最高價"), u("※"), true,
                       u("e") + tag + u(".wav")};
        side->add_on = {u("5") + tag, u("6") + tag, true, true, u("905"), u("1205"), true, u("Vr"), u("Vs"), u("↑"),
                        true, u("f") + tag + u(".wav")};
        side->exit = {true, u("平均成本"), u("Vt"), true, u("平均成本"), u("7") + tag, true, u("8") + tag, true, u("1330"),
                      u("收盤價"), u("損"), true, u("g") + tag + u(".wav")};
    }
    GeneratorGridRows grids;
    grids[LongEntryGrid] = {{u("017|0251|009|0250|021"), u("如果　收盤價　>　0　則")}, {u("024"), u("顯示")}};
    // The token and its text hold an ordinary space, which must survive. Only the full-width space
    // parts the words, so this is two tokens against two words.
    grids[ShortExitGrid] = {{u("223^台 指|0251"), u("「台 指」　收盤價")}};
    grids[PrefixGrid] = rows_of(3);

    GeneratorSettings restored = defaults_;
    ConditionGrids shown(kGeneratorGridCount, GridKind::Generator);
    // Gives the grids a state the file must clear: rows in a grid saved empty, another current
    // grid and a clicked row.
    shown.fill(LongExitGrid, rows_of(2));
    shown.choose(LongExitGrid);
    shown.click(LongExitGrid, 1);
    round_trip(saved, grids, restored, shown);

    // Stored neither: the entry's largest position, the add-on's opposite-position box.
    GeneratorSettings expected = saved;
    // For these two settings the expected value is that of defaults_, which restored started from,
    // and not the one in saved.
    for (Side s : {Side::Long, Side::Short}) {
        expected.side(s).entry.max_lots = defaults_.side(s).entry.max_lots;
        expected.side(s).add_on.from_opposite = defaults_.side(s).add_on.from_opposite;
    }
    EXPECT_EQ(restored, expected);
    // The bare 024 of the second row is completed on reading, as in a compiled program, so the
    // expected row is adjusted after saving.
    grids[LongEntryGrid][1].line = u("024U◎0");
    for (int g = 0; g < kGeneratorGridCount; ++g) {
        EXPECT_EQ(shown.grid(g).rows, grids[size_t(g)]) << g;
        EXPECT_EQ(shown.grid(g).insert_mark, -1);
    }
    EXPECT_EQ(shown.current_grid(), 0);
    EXPECT_EQ(shown.edited_row(), -1);
}

TEST_F(GeneratorFilesTest, EmptyGridsAreSevenZeroCountsAndEmptyTheGridsWhenOpened) {
    const QStringList items = generator_settings_items(defaults_, {});
    // The period code, three settings lines with a count before each, and seven grids with a count
    // before each row count: 21 items.
    ASSERT_EQ(items.size(), 1 + 2 * 3 + 2 * 7);
    EXPECT_EQ(items[0], u("102"));
    for (qsizetype i = 1; i < items.size(); i += 2) EXPECT_EQ(items[i], u("1"));
    for (qsizetype i = 8; i < items.size(); i += 2) EXPECT_EQ(items[i], u("0"));

    GeneratorSettings restored = defaults_;
    ConditionGrids grids(kGeneratorGridCount, GridKind::Generator);
    // Each grid starts with rows, g + 1 of them, so finding it empty afterwards proves that the
    // stored zero was applied.
    for (int g = 0; g < kGeneratorGridCount; ++g) grids.fill(g, rows_of(g + 1));
    round_trip(defaults_, {}, restored, grids);
    for (int g = 0; g < kGeneratorGridCount; ++g) EXPECT_EQ(grids.grid(g).row_count(), 0) << g;
}

// Files another writer could have left: what each restores, and what it leaves.
TEST_F(GeneratorFilesTest, StoredFilesRestoreWhatTheyHold) {
    const QStringList counts = {u("1"), u("0"), u("1"), u("0"), u("1"), u("0"), u("1"), u("0"),
                                u("1"), u("0"), u("1"), u("0"), u("1"), u("0")};
    // Builds a complete file: period code, the general, long and short lines each after its count,
    // then seven grids of no rows. The short side is left empty in each case.
    auto with_lines = [&](const QString& code, const QString& general, const QString& long_side) {
        return QStringList{code, u("1"), general, u("1"), long_side, u("1"), QString()} + counts;
    };
    // Set apart from the defaults and from most of what the cases store, so a field that was
    // restored can be told from one that was left as it was.
    GeneratorSettings start = defaults_;
    start.general.period = u("15分線");
    start.general.system_route = true;
    start.general.market_price = false;
    start.general.sms = true;
    start.general.mobile = u("0900000000");
    start.long_side.entry.from_opposite = true;

    struct Case {
        const char* name;
        QStringList items;
        bool grids_restored;
        std::function<void(GeneratorSettings&)> expect;  // from `start`
    };
    // A field that is present but empty is restored, one that is absent is left: "…|1|0|" ends in
    // an empty sixth field and clears the mobile number, while "TF 金融期|1" has two fields and
    // leaves the other four. A period code that is unknown or no number leaves the period and does
    // not make the file unreadable. Files that stop after the period have no grids to restore.
    const Case cases[] = {
        {"only the period", {u("111")}, false, [](GeneratorSettings& s) { s.general.period = u("300分線"); }},
        {"a general line ending in |",
         with_lines(u("102"), u("TE 電子期|1|d:\\x.txt|1|0|"), QString()),
         true,
         [](GeneratorSettings& s) {
             s.general = {u("5分線"), u("TE 電子期"), false, u("d:\\x.txt"), true, false, QString()};
         }},
        {"short lines restore their fields",
         with_lines(u("103"), u("TF 金融期|1"), u("5|0")),
         true,
         [](GeneratorSettings& s) {
             s.general.period = u("10分線");
             s.general.product = u("TF 金融期");
             s.general.system_route = false;
             s.long_side.entry.lots = u("5");
             s.long_side.entry.from_opposite = false;
         }},
        {"week", {u("112")}, false, [](GeneratorSettings& s) { s.general.period = u("週線"); }},
        {"month", with_lines(u("113"), QString(), QString()), true, [](GeneratorSettings& s) { s.general.period = u("月線"); }},
        {"a code of no period", {u("114")}, false, [](GeneratorSettings&) {}},
        {"a period that is no number", {u("abc")}, false, [](GeneratorSettings&) {}},
        {"no item at all", {}, false, [](GeneratorSettings&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_items(u("s.sda"), c.items);
        const Result<GeneratorFile> file = open(u("s.sda"));
        ASSERT_TRUE(file.ok()) << file.error().toStdString();
        EXPECT_EQ(file->grids.has_value(), c.grids_restored);

        GeneratorSettings settings = start;
        ConditionGrids grids(kGeneratorGridCount, GridKind::Generator);
        // Two rows as a marker: they go to zero when the file holds grids, even empty ones, and
        // stay when it holds none.
        grids.fill(ShortEntryGrid, rows_of(2));
        apply_generator_file(*file, settings, grids);
        GeneratorSettings expected = start;
        c.expect(expected);
        EXPECT_EQ(settings, expected);
        EXPECT_EQ(grids.grid(ShortEntryGrid).row_count(), c.grids_restored ? 0 : 2);
    }
}

TEST_F(GeneratorFilesTest, FilesThatDoNotReadAreRefusedAsAWhole) {
    const QStringList lines3 = {u("102"), u("1"), u("TX 台指期|1|c:\\cmd.txt|1|0|0912345678"), u("1"), QString(),
                                u("1"), QString()};
    // Adds the grid under test and then six empty ones, so the list is complete and only the first
    // grid can be the reason for the refusal.
    auto grids_after = [&](const QStringList& first_grid) {
        QStringList items = lines3 + first_grid;
        for (int g = 1; g < kGeneratorGridCount; ++g) items << u("1") << u("0");
        return items;
    };
    auto row = [](const QString& line, const QString& text) { return QStringList{u("1"), line, u("1"), text}; };
    const QString many_tokens = QStringList(201, u("0251")).join(u'|');
    // As many words as many_tokens has tokens, so the row pairs up and only its length is over the
    // limit.
    const QString many_texts = QStringList(201, u("數")).join(u'　');

    struct Case {
        const char* name;
        QStringList items;
    };
    // Unlike a bad period code, a bad count or check box refuses the whole file. Sizes are made to
    // agree wherever a limit is tested: the case of 501 rows brings 501 * 4 items, so it is not
    // refused for being cut short.
    const Case cases[] = {
        {"a row count that is no number", grids_after({u("1"), u("x")})},
        {"a negative row count", grids_after({u("1"), u("-1")})},
        {"an item count that is no number", {u("102"), u("x"), u("a")}},
        {"a check box that is no number", {u("102"), u("1"), u("TX 台指期|1|c:\\cmd.txt|a|0|")}},
        {"a check box of 2", {u("102"), u("1"), QString(), u("1"), u("1|2")}},
        {"no row counts", lines3},
        {"a grid's rows cut short", lines3 + QStringList{u("1"), u("2")} + row(u("017"), u("如果"))},
        {"a row that does not pair", grids_after(QStringList{u("1"), u("1")} + row(u("017|021"), u("如果")))},
        {"a text holding |", grids_after(QStringList{u("1"), u("1")} + row(u("017|021"), u("如果|則")))},
        {"a row of 201 tokens", grids_after(QStringList{u("1"), u("1")} + row(many_tokens, many_texts))},
        {"501 rows in a grid", grids_after(QStringList{u("1"), u("501")} + QStringList(501 * 4, u("1")))},
        {"201 fields", {u("102"), u("1"), QStringList(201, u("1")).join(u'|')}},
        {"15001 items", QStringList{u("102")} + QStringList(15000, u("0"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_items(u("bad.sda"), c.items);
        const Result<GeneratorFile> file = open(u("bad.sda"));
        ASSERT_FALSE(file.ok());
        EXPECT_EQ(file.kind(), ErrorKind::Unreadable);
        EXPECT_TRUE(file.error().startsWith(path(u("bad.sda")))) << file.error().toStdString();
    }

    EXPECT_FALSE(open(u("missing.sda")).ok());
    // The save must succeed first, so the refusals below come from the cut and not from the
    // content.
    ASSERT_TRUE(save_to(u("cut.sda"), defaults_, grid_rows({3, 0, 2})).ok());
    const QByteArray whole = bytes(u("cut.sda"));
    // Half of the file, and all of it but the last 40 bytes. The second keeps nearly everything
    // and must still be refused, with no part restored.
    for (qsizetype at : {whole.size() / 2, whole.size() - 40}) {
        put(u("cut.sda"), whole.left(at));
        const Result<GeneratorFile> file = open(u("cut.sda"));
        ASSERT_FALSE(file.ok()) << at;
        EXPECT_EQ(file.kind(), ErrorKind::Unreadable);
    }
}

TEST_F(GeneratorFilesTest, ThereIsRoomFor2495RowsInAll) {
    // The first four grids are at the 500 rows a grid may have. A row takes four items, so 2495
    // rows and the 21 items of an empty file make 21 + 9980 = 10001.
    ASSERT_TRUE(save_to(u("full.sda"), defaults_, grid_rows({500, 500, 500, 500, 495})).ok());
    const Result<GeneratorFile> full = open(u("full.sda"));
    ASSERT_TRUE(full.ok()) << full.error().toStdString();
    EXPECT_EQ((*full->grids)[4].size(), 495);

    // One row more makes 10005 items. Saving accepts it, and the limit shows when the file is
    // opened.
    ASSERT_TRUE(save_to(u("over.sda"), defaults_, grid_rows({500, 500, 500, 500, 496})).ok());
    const Result<GeneratorFile> over = open(u("over.sda"));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.kind(), ErrorKind::Unreadable);
}

TEST_F(GeneratorFilesTest, RefusedSettingsLeaveTheOldFile) {
    struct Case {
        const char* name;
        std::function<void(GeneratorSettings&, GeneratorGridRows&)> change;
        QString message;
    };
    // The message quotes the offending text. For a row's token it quotes that token alone,
    // "223^"a", not the whole line. The last case fills all seven grids with 500 rows of long
    // text, and there the writer stops at the container's line limit.
    const Case cases[] = {
        {"| in the command file", [](GeneratorSettings& s, GeneratorGridRows&) { s.general.command_file = u("c:\\a|b.txt"); },
         u("「c:\\a|b.txt」含有")},
        {"～ in the mobile number", [](GeneratorSettings& s, GeneratorGridRows&) { s.general.mobile = u("09～1"); },
         u("「09～1」含有")},
        {"a quote in a mark", [](GeneratorSettings& s, GeneratorGridRows&) { s.short_side.exit.mark = u("\""); },
         u("「\"」含有")},
        {"~ in a sound file", [](GeneratorSettings& s, GeneratorGridRows&) { s.long_side.add_on.sound_file = u("a~.wav"); },
         u("「a~.wav」含有")},
        {"| in a row's text",
         [](GeneratorSettings&, GeneratorGridRows& g) { g[PrefixGrid] = {{u("017|021"), u("如果|則")}}; }, u("「如果|則」含有")},
        {"a quote in a row's token",
         [](GeneratorSettings&, GeneratorGridRows& g) { g[LongExitGrid] = {{u("223^\"a|021"), u("文　則")}}; },
         u("「223^\"a」含有")},
        {"more than 5000 container lines",
         [](GeneratorSettings&, GeneratorGridRows& g) { g = grid_rows({500, 500, 500, 500, 500, 500, 500}, QString(40, u'台')); },
         u("（5000 行）")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeneratorSettings settings = defaults_;
        GeneratorGridRows grids;
        // Works on fresh copies, so one case's bad value cannot cause the refusal of the next.
        c.change(settings, grids);
        put(u("old.sda"), kOldFile);
        const Status saved = save_to(u("old.sda"), settings, grids);
        ASSERT_FALSE(saved.ok());
        EXPECT_TRUE(saved.error().contains(c.message)) << saved.error().toStdString();
        EXPECT_EQ(bytes(u("old.sda")), kOldFile);
    }
}

}  // namespace
}  // namespace kavo
