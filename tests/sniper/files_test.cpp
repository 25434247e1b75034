// The sniper's settings file: every field and both lists on a round trip, the files it refuses as
// a whole, and the day-trade program file.

#include "sniper/sniper_files.h"

#include "sniper/sniper_compile.h"
#include "strategy/program/container.h"
#include "strategy/program/program_file.h"
#include "strategy_program/program_fixture.h"
#include "support/qt_printers.h"
#include "support/scripted_file_dialogs.h"
#include "support/utf8.h"

#include <QFile>
#include <functional>

namespace kavo {
namespace {

using testing::kGuid;

// The row number goes into the tokens, 0250 in the first row and 0251 in the second, so rows that
// come back in the wrong order do not compare equal. The text is the same in all rows.
QList<ConditionRow> rows_of(int count, const QString& text = u("收盤價　大於　開盤價")) {
    QList<ConditionRow> rows;
    for (int i = 0; i < count; ++i) rows.append({u("017|0340D|009|0310D|025%1|021").arg(i), text});
    return rows;
}

// The helpers work on files under the fixture's path. save_to writes through the real settings
// writer, put_items stores a hand-made list of items, and open reads either kind back through the
// settings reader.
class SniperFilesTest : public testing::ProgramFileTest {
protected:
    Status save_to(const QString& name, const SniperSettings& settings, const SniperGridRows& grids,
                   const QString& title = u("WLN程式交易策略平台 ")) {
        // A fixed seed gives the writer the same random numbers on every run, so a failure can be
        // repeated.
        QRandomGenerator random(5);
        return write_sniper_settings(drives_, path(name), title, settings, grids, kGuid, big5_, random);
    }

    // Goes straight to the container and past the settings writer, so a test can store items that
    // the writer would not produce, such as short lines or wrong counts.
    void put_items(const QString& name, const QStringList& items) {
        QRandomGenerator random(6);
        const Status written = write_container(drives_, path(name), QString(), items, kGuid, big5_, random);
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
    }

    Result<SniperFile> open(const QString& name) { return read_sniper_settings(drives_, path(name), big5_); }

    // Saved and opened into `into`, which must read.
    void round_trip(const SniperSettings& saved, const SniperGridRows& grids, SniperSettings& into,
                    ConditionGrids& into_grids) {
        // A failed ASSERT leaves this helper and not the calling test, which then goes on with
        // `into` as it was. The callers' own comparisons have to catch that, so they should start
        // `into` from values that differ from the expected ones.
        ASSERT_TRUE(save_to(u("rt.qda"), saved, grids).ok());
        const Result<SniperFile> file = open(u("rt.qda"));
        ASSERT_TRUE(file.ok()) << file.error().toStdString();
        apply_sniper_file(*file, into, into_grids);
    }

    const SniperSettings defaults_ = loaded_sniper_settings(u("a.wav"));
};

// The direction is field 6 of the first line: "1" for the long program the compile would make.
TEST_F(SniperFilesTest, EverySettingHasItsFieldAndComesBack) {
    struct Case {
        int line;  // item 2, 4 or 6; 0 for the period item
        // Counted from 1 among the pieces between the bars, so it is compared with fields[field -
        // 1]. The period item has no bar and counts as one field.
        int field;
        std::function<void(SniperSettings&)> change;
    };
    // Each case changes one setting away from its default, so one field has to move. Fields 2 and
    // 5 of item 6, the two 任一筆單, have no case here; the loop below checks that they stay put. A
    // new setting needs a row in this table to be covered.
    const Case cases[] = {
        {0, 1, [](SniperSettings& s) { s.period = u("15分線"); }},
        {2, 1, [](SniperSettings& s) { s.product = u("MTX 小台指期"); }},
        {2, 2, [](SniperSettings& s) { s.system_route = false; }},
        {2, 3, [](SniperSettings& s) { s.command_file = u("d:\\orders.txt"); }},
        {2, 4, [](SniperSettings& s) { s.sms = true; }},
        {2, 5, [](SniperSettings& s) { s.mobile = u("0900111222"); }},
        {2, 6,
         [](SniperSettings& s) {
             // Both boxes change together because they share one field.
             s.long_side = true;
             s.short_side = false;
         }},
        {2, 7, [](SniperSettings& s) { s.lots = u(" 3 "); }},
        {4, 1, [](SniperSettings& s) { s.entry_sound = true; }},
        {4, 2, [](SniperSettings& s) { s.entry_sound_file = u("in.wav"); }},
        {6, 1, [](SniperSettings& s) { s.stop_loss = true; }},
        {6, 3, [](SniperSettings& s) { s.stop_loss_points = u("35"); }},
        {6, 4, [](SniperSettings& s) { s.take_profit = true; }},
        {6, 6, [](SniperSettings& s) { s.take_profit_points = u("45"); }},
        {6, 7, [](SniperSettings& s) { s.trailing = true; }},
        {6, 8, [](SniperSettings& s) { s.trailing_points = u("12"); }},
        {6, 9, [](SniperSettings& s) { s.tail_exit = true; }},
        {6, 10, [](SniperSettings& s) { s.tail_exit_time = u("1300"); }},
        {6, 11, [](SniperSettings& s) { s.exit_sound = true; }},
        {6, 12, [](SniperSettings& s) { s.exit_sound_file = u("out.wav"); }},
    };
    const QStringList default_items = sniper_settings_items(defaults_, {});
    // The items come in blocks that start with a count: the period, then three lines each after a
    // "1", which puts them at 2, 4 and 6, then a "1" and a row count for either list. In item 2
    // the second field is 0 for the system route and 1 for the command file, the reverse of the
    // bool.
    EXPECT_EQ(default_items, (QStringList{u("102"), u("1"), u("TX 台指期|0|c:\\cmd.txt|0|") + defaults_.mobile + u("|0|1"),
                                          u("1"), u("0|a.wav"), u("1"),
                                          u("0|任一筆單|20|0|任一筆單|20|0|20|0|1345|0|a.wav"), u("1"), u("0"),
                                          u("1"), u("0")}));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + "/" + std::to_string(c.field));
        SniperSettings changed = defaults_;
        c.change(changed);
        const QStringList items = sniper_settings_items(changed, {});
        ASSERT_EQ(items.size(), default_items.size());
        for (int i = 0; i < items.size(); ++i) {
            if (i == c.line) {
                const QStringList fields = items[i].split(u'|');
                const QStringList before = default_items[i].split(u'|');
                ASSERT_EQ(fields.size(), before.size());
                // One check covers both directions: the field of the case must differ from the
                // default and every other field must not. A setting written to two places, or to
                // its neighbour's, fails here even if it would read back correctly.
                for (int f = 1; f <= fields.size(); ++f) EXPECT_EQ(fields[f - 1] != before[f - 1], f == c.field) << f;
            } else {
                EXPECT_EQ(items[i], default_items[i]) << i;
            }
        }

        // Starts from the defaults, which lack the change, so the changed value can come from
        // nowhere but the file. The comparison then covers the whole of the settings and not just
        // that one field.
        SniperSettings restored = defaults_;
        ConditionGrids grids(kSniperGridCount, GridKind::Sniper);
        round_trip(changed, {}, restored, grids);
        EXPECT_EQ(restored, changed);
    }
}

// The file keeps the direction the program would take: a setup with neither box ticked comes
// back short, as it compiles.
TEST_F(SniperFilesTest, TheDirectionComesBackAsTheCompileTakesIt) {
    // The long box decides: ticked, the setup comes back long even with the short box ticked as
    // well, and unticked, it comes back short.
    const struct {
        bool short_side, long_side;
        bool long_after;
    } cases[] = {{true, false, false}, {false, true, true}, {false, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        SniperSettings s = defaults_;
        s.short_side = c.short_side;
        s.long_side = c.long_side;
        SniperSettings restored = defaults_;
        // Starts out as the opposite of what is expected, so the test passes only if opening the
        // file sets both boxes. Left at the defaults, the short cases would pass without anything
        // being restored.
        restored.short_side = !c.long_after;
        restored.long_side = !restored.short_side;
        ConditionGrids grids(kSniperGridCount, GridKind::Sniper);
        round_trip(s, {}, restored, grids);
        EXPECT_EQ(restored.long_side, c.long_after);
        EXPECT_EQ(restored.short_side, !c.long_after);
    }
}

TEST_F(SniperFilesTest, BothListsComeBackWithTheEntryListCurrent) {
    SniperGridRows saved;
    saved[0] = rows_of(2);
    // Texts of 40 and 91 wide characters show that a long text comes back uncut, next to the
    // ordinary rows of the entry list.
    saved[1] = rows_of(1, QString(40, u'數'));
    saved[1] += rows_of(1, QString(91, u'數'));
    const QStringList items = sniper_settings_items(defaults_, saved);
    // Seven items of settings come first, then for each list two items of count and four a row, a
    // "1" before the tokens and a "1" before the text: 7 + 2 + 8 + 2 + 8 = 27. The entry count is
    // thus at 7, its first row at 9 and the exit count at 17.
    ASSERT_EQ(items.size(), 7 + 2 + 2 * 4 + 2 + 2 * 4);
    EXPECT_EQ(items.mid(7, 2), (QStringList{u("1"), u("2")}));
    EXPECT_EQ(items.mid(9, 4), (QStringList{u("1"), saved[0][0].line, u("1"), saved[0][0].text}));
    EXPECT_EQ(items.mid(17, 2), (QStringList{u("1"), u("2")}));

    SniperSettings restored = defaults_;
    ConditionGrids grids(kSniperGridCount, GridKind::Sniper);
    // Five old rows and the exit list as the current one. Opening the file has to replace the rows
    // instead of adding to them, and to move back to the entry list.
    grids.fill(0, rows_of(5));
    grids.choose(1);
    round_trip(defaults_, saved, restored, grids);
    EXPECT_EQ(grids.current_grid(), 0);
    for (int g = 0; g < kSniperGridCount; ++g) {
        EXPECT_EQ(grids.grid(g).row_count(), saved[size_t(g)].size());
        EXPECT_EQ(grids.grid(g).rows, saved[size_t(g)]);
        EXPECT_EQ(grids.grid(g).insert_mark, -1);
    }

    // Empty lists are two counts of 0 and empty the lists when opened.
    round_trip(defaults_, {}, restored, grids);
    EXPECT_EQ(grids.grid(0).row_count(), 0);
    EXPECT_EQ(grids.grid(1).row_count(), 0);
}

TEST_F(SniperFilesTest, StoredFilesRestoreWhatTheyHold) {
    // Moved away from the defaults, so a field that the file lacks can be told apart: it has to
    // keep the value it has here and not fall back to a default.
    SniperSettings start = defaults_;
    start.period = u("30分線");
    start.sms = true;
    start.stop_loss = true;
    struct Case {
        const char* name;
        QStringList items;
        // False where the items end before the lists. The file then carries no lists at all, which
        // is different from two empty ones: the grids on screen stay as they are.
        bool grids_restored;
        std::function<void(SniperSettings&)> expect;  // from `start`
    };
    const QStringList empty_lists = {u("1"), u("0"), u("1"), u("0")};
    const Case cases[] = {
        {"only the period", {u("111")}, false, [](SniperSettings& s) { s.period = u("300分線"); }},
        {"a code of no period", {u("114")}, false, [](SniperSettings&) {}},
        {"no item at all", {}, false, [](SniperSettings&) {}},
        {"short lines restore their fields",
         QStringList{u("103"), u("1"), u("TE 電子期|1"), u("1"), QString(), u("1"), u("0|任一筆單")} + empty_lists,
         true,
         [](SniperSettings& s) {
             // The fields given are taken, including the 0 that switches the stop-loss off again.
             // The fields after them and the empty item 4 change nothing, so the SMS stays on as
             // in `start`.
             s.period = u("10分線");
             s.product = u("TE 電子期");
             s.system_route = false;
             s.stop_loss = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_items(u("s.qda"), c.items);
        const Result<SniperFile> file = open(u("s.qda"));
        ASSERT_TRUE(file.ok()) << file.error().toStdString();
        EXPECT_EQ(file->grids.has_value(), c.grids_restored);
        SniperSettings settings = start;
        ConditionGrids grids(kSniperGridCount, GridKind::Sniper);
        // Two rows to lose: they must still be there when the file has no lists, and be gone when
        // it has empty ones.
        grids.fill(1, rows_of(2));
        apply_sniper_file(*file, settings, grids);
        SniperSettings expected = start;
        c.expect(expected);
        EXPECT_EQ(settings, expected);
        EXPECT_EQ(grids.grid(1).row_count(), c.grids_restored ? 0 : 2);
    }
}

TEST_F(SniperFilesTest, FilesThatDoNotReadAreRefusedAsAWhole) {
    // Two lines that read without fault. A case swaps in one bad piece and keeps the rest, so the
    // refusal can be put down to that piece.
    const QString order_line = u("TX 台指期|0|c:\\cmd.txt|0|0912345678|0|1");
    const QString exit_line = u("0|任一筆單|20|0|任一筆單|20|0|20|0|1345|0|a.wav");
    auto file_of = [&](const QString& order, const QString& exits, const QStringList& lists) {
        return QStringList{u("102"), u("1"), order, u("1"), u("0|a.wav"), u("1"), exits} + lists;
    };
    // Builds an entry list of the given number of rows, four items to a row, followed by the count
    // of an empty exit list, so the lists are complete whatever the number.
    auto entry_rows = [](int count, const QString& tokens = u("017|021")) {
        QStringList items{u("1"), QString::number(count)};
        for (int i = 0; i < count; ++i) items << u("1") << tokens << u("1") << u("如果");
        return items + QStringList{u("1"), u("0")};
    };
    const QString many_tokens = QStringList(201, u("0251")).join(u'|');
    struct Case {
        const char* name;
        QStringList items;
    };
    // The last three cases go just past a limit: 101 rows, 201 tokens in a row and 15001 items.
    // The others break a period, a choice, a number or a count. Whatever the cause, the error has
    // the same kind and begins with the path of the file.
    const Case cases[] = {
        {"week", {u("112")}},
        {"month", file_of(order_line, exit_line, entry_rows(0))},
        {"a product the list lacks", file_of(u("XX 期貨|0"), exit_line, entry_rows(0))},
        {"a stop-loss scope the list lacks", file_of(order_line, u("1|平均成本|20"), entry_rows(0))},
        {"a take-profit scope the list lacks", file_of(order_line, u("0|任一筆單|20|1|平均成本|20"), entry_rows(0))},
        {"a tail time the list lacks", file_of(order_line, u("0|任一筆單|20|0|任一筆單|20|0|20|1|1347"), entry_rows(0))},
        {"a check box that is no number", file_of(u("TX 台指期|0|c:\\cmd.txt|x"), exit_line, entry_rows(0))},
        {"no row counts", file_of(order_line, exit_line, {})},
        {"a row count that is no number", file_of(order_line, exit_line, {u("1"), u("x")})},
        {"the exit list's count missing", file_of(order_line, exit_line, {u("1"), u("0")})},
        {"rows cut short", file_of(order_line, exit_line, {u("1"), u("2"), u("1"), u("017"), u("1"), u("如果")})},
        {"101 rows in a list", file_of(order_line, exit_line, entry_rows(101))},
        {"a row of 201 tokens", file_of(order_line, exit_line, entry_rows(1, many_tokens))},
        {"15001 items", QStringList{u("102")} + QStringList(15000, u("0"))},
    };
    // The month case stands in for a file whose lines follow a refused period.
    QStringList month = cases[1].items;
    // Only the period code is changed, to 113, while the lines after it stay readable. The refusal
    // must therefore come from the period and not from missing items, which the week case alone
    // would leave open.
    month[0] = u("113");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_items(u("bad.qda"), std::string(c.name) == "month" ? month : c.items);
        const Result<SniperFile> file = open(u("bad.qda"));
        ASSERT_FALSE(file.ok());
        EXPECT_EQ(file.kind(), ErrorKind::Unreadable);
        EXPECT_TRUE(file.error().startsWith(path(u("bad.qda")))) << file.error().toStdString();
    }
    // The same builder with 100 rows opens. This places the limit between 100 and 101 and shows
    // that the items of file_of are otherwise readable.
    put_items(u("good.qda"), file_of(order_line, exit_line, entry_rows(100)));
    EXPECT_TRUE(open(u("good.qda")).ok());

    EXPECT_FALSE(open(u("missing.qda")).ok());
    ASSERT_TRUE(save_to(u("cut.qda"), defaults_, {rows_of(3), rows_of(2)}).ok());
    const QByteArray whole = bytes(u("cut.qda"));
    // Cut in the middle and 40 bytes before the end. The second cut loses little, and yet the file
    // must be refused instead of giving back the part that can be read.
    for (qsizetype at : {whole.size() / 2, whole.size() - 40}) {
        put(u("cut.qda"), whole.left(at));
        const Result<SniperFile> file = open(u("cut.qda"));
        ASSERT_FALSE(file.ok()) << at;
        EXPECT_EQ(file.kind(), ErrorKind::Unreadable);
    }
}

TEST_F(SniperFilesTest, TextsTheFileCannotCarryAreRefusedAndTheOldFileStays) {
    // Each case puts a character that the file cannot hold into one text. A bar in the command
    // file's name, for example, would split field 3 of its line in two and push the fields after
    // it out of place. The last case does it in a row's text, so the lists are covered besides the
    // settings.
    const struct {
        const char* name;
        std::function<void(SniperSettings&, SniperGridRows&)> change;
    } cases[] = {
        {"| in the command file", [](SniperSettings& s, SniperGridRows&) { s.command_file = u("c:\\a|b.txt"); }},
        {"～ in the mobile number", [](SniperSettings& s, SniperGridRows&) { s.mobile = u("09～1"); }},
        {"~ in the entry sound", [](SniperSettings& s, SniperGridRows&) { s.entry_sound_file = u("a~.wav"); }},
        {"a quote in the exit sound", [](SniperSettings& s, SniperGridRows&) { s.exit_sound_file = u("\"x.wav"); }},
        {"~ in an exit row's text", [](SniperSettings&, SniperGridRows& g) { g[1] = rows_of(1, u("如果~")); }},
    };
    // A good file is saved under the same name first. Comparing its bytes after each refusal shows
    // that the writer turns the texts down without touching what is already there.
    ASSERT_TRUE(save_to(u("keep.qda"), defaults_, {}).ok());
    const QByteArray before = bytes(u("keep.qda"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SniperSettings s = defaults_;
        SniperGridRows grids;
        c.change(s, grids);
        const Status written = save_to(u("keep.qda"), s, grids);
        ASSERT_FALSE(written.ok());
        EXPECT_TRUE(written.error().contains(u("含有"))) << written.error().toStdString();
        EXPECT_EQ(bytes(u("keep.qda")), before);
    }
}

// The program reads back as its lines under the period, with the title in the header.
TEST_F(SniperFilesTest, TheDayTradeProgramReadsBackAsItsLinesAndTitle) {
    SniperSettings s = defaults_;
    // A period other than the default, so the 4 expected below has to come from these settings.
    // The row is given directly as tokens, with the letter F that belongs to this period.
    s.period = u("15分線");
    const Result<QList<TokenLine>> lines = compile_day_trade(s, {u("017|0340F|009|0310F|021")}, {});
    ASSERT_TRUE(lines.ok());
    for (const QString& title : {u("我的當沖"), QString::fromUtf16(kSniperDefaultTitle)}) {
        QRandomGenerator random(3);
        ASSERT_TRUE(write_day_trade_program(drives_, path(u("qtrd.rda")), title, s, *lines, kGuid, big5_, random).ok());
        // The local `lines` hides the fixture's method of that name, hence the `this->`. The title
        // must stand at the very start of the header and be followed by its ～.
        EXPECT_TRUE(this->lines(u("qtrd.rda")).value(0).startsWith(title + u("～")));
        StrategyProgram program;
        TitleWindow window;
        ASSERT_TRUE(read_program_file(drives_, path(u("qtrd.rda")), big5_, program, window).ok());
        EXPECT_EQ(program.program_period, 4);
        // An ASSERT, because the loop after it indexes the compiled lines by the count read from
        // the file.
        ASSERT_EQ(program.line_count, lines->size());
        for (int i = 0; i < program.line_count; ++i) EXPECT_EQ(program.program_lines[i], (*lines)[i]) << i;
        EXPECT_EQ(window.title, title);
    }
}

// Each line is stored as its tokens cut at every "|": none for an empty line, empty tokens where
// a "|" leads, doubles or ends; 201 tokens cannot be stored and leave the old file.
TEST_F(SniperFilesTest, ProgramLinesAreStoredAsTheirTokensCutAtEveryBar) {
    // The corner cases of the cut: "0251|" is two tokens with the last one empty, "|" is two empty
    // ones, and "|0251||021" is four, of which the first and third are empty. Dropping an empty
    // token would lose a bar when the line is put together again.
    const QList<TokenLine> lines = {u(""), u("0251"), u("0251|"), u("|"), u("|0251||021")};
    QRandomGenerator random(3);
    ASSERT_TRUE(write_day_trade_program(drives_, path(u("qtrd.rda")), u("t"), defaults_, lines, kGuid, big5_, random).ok());
    StrategyProgram program;
    TitleWindow window;
    ASSERT_TRUE(read_program_file(drives_, path(u("qtrd.rda")), big5_, program, window).ok());
    ASSERT_EQ(program.line_count, lines.size());
    for (int i = 0; i < program.line_count; ++i) EXPECT_EQ(program.program_lines[i], lines[i]) << i;

    const QByteArray before = bytes(u("qtrd.rda"));
    // Written over the good file from above: 201 tokens joined by 200 bars, one token past the
    // limit. The write must fail and leave the bytes of the earlier program as they were.
    const Status wide = write_day_trade_program(drives_, path(u("qtrd.rda")), u("t"), defaults_,
                                                {QStringList(201, u("0251")).join(u'|')}, kGuid, big5_, random);
    EXPECT_FALSE(wide.ok());
    EXPECT_EQ(bytes(u("qtrd.rda")), before);
}

}  // namespace
}  // namespace kavo
