// The compiled program line by line: the sections, their order and blank lines, every piece's
// tokens, and the refusals. Every program compiled here also runs in the chart's runner.

#include "compile_fixture.h"

#include "generator/generator_files.h"
#include "generator/section_builder.h"
#include "strategy/program/program_file.h"
#include "strategy/program/token_payload.h"
#include "support/scripted_file_dialogs.h"
#include "support/written_lists.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

namespace kavo::testing {
namespace {

using Strings = std::vector<std::string>;

// A position guard opens each section as its second line. The comparison token carries the side:
// 009 for a held long and 011 for a held short in the exits, 012 or 010 for an entry that may
// start from the opposite side, and 008 for an entry from flat.
const std::string kLongHeld = "017|2422倉位多空/1|009|0250|021";
const std::string kShortHeld = "017|2422倉位多空/1|011|0250|021";
// The line names S1$ and S2$, so the order-program cases expect the 300 and 301 assignments
// directly before it. It takes the place of the 268 order line when system_route is off.
const std::string kCommandLine = "259[yyyy]/[mm]/[dd]□[hh]:[nn]:[ss]□[S1$]□[S2$]zc:\\cmd.txt";
// The list sends S3$, which is why the 302 assignment with the message text stands directly before
// this line in each expected section that has it.
const std::string kSms = "2670912345678/S3$/單次";
// The latch test reads as If slot = 0 Then. Slots 0 and 1 are the long and short entries, 2 and 3
// the add-ons, 4 and 5 the stop-losses, 6 and 7 the take-profits shared with the conditional
// exits, 8 and 9 the trailing stops. Even slots are long, odd ones short, and the end-of-day
// sections have none.
std::string latch(int slot) { return "017|238971118/1145/" + std::to_string(slot) + "/1|008|0250|021"; }
// This stores the reference price in the slot after the order, SMS and sound lines, so the next
// latch() test on the same slot goes to the Else.
std::string latch_set(int slot) { return "238971118/1145/" + std::to_string(slot) + "/1|008|270參考價位"; }
// This is the mirror of latch_set(): the Else branch takes its price back from the slot rather
// than from the bar or variable, so the repeated position lines use the price that was stored.
std::string replay_price(int slot) { return "270參考價位|008|238971118/1145/" + std::to_string(slot) + "/1"; }

// Rows as words: A and B are If rows, S an assignment, E an End If.
const std::string A = "If Vx = 1 Then";
const std::string B = "If Va >= 0 Then";
const std::string S = "Va = Va + 1";
const std::string E = "EndIf";
// Expected rows go through the same line() conversion as the grid's rows, so a comparison shows
// that a row was copied unchanged; it does not check the tokens of the row itself. Cases that
// should pin those write them out, as 017|323|008|0252|021 for If Vx = 2 Then.
std::string tokens(const std::string& words) { return line(words).toStdString(); }

// Grids that are not named stay as a default GeneratorGridLines has them, so a case lists just
// those it needs. If a grid is named twice the later rows replace the earlier ones.
GeneratorGridLines grids(std::initializer_list<std::pair<GeneratorGrid, std::vector<std::string>>> filled) {
    GeneratorGridLines g;
    for (const auto& [grid, words] : filled) g[grid] = rows(words);
    return g;
}

using Change = std::function<void(GeneratorSettings&)>;
// A null change is allowed and gives the plain settings. The check is needed because calling an
// empty std::function throws.
GeneratorSettings settings_with(const Change& change) {
    GeneratorSettings s = plain_settings();
    if (change) change(s);
    return s;
}

// Blank lines and comments with their line numbers.
Strings outline(const QList<TokenLine>& lines) {
    Strings out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty() || lines[i].startsWith(QStringLiteral("114")))
            out.push_back(std::to_string(i + 1) + ":" + lines[i].toStdString());
    }
    return out;
}

// The twenty lines show the frame the other tests build on: comment, position guard, latch test,
// the grid's rows, lots, price, position lines, mark, order, latch set, one End If for the open
// row, Else, the same position lines at the stored price, and the End Ifs of latch and guard.
// There is no order line after the Else, so the replay does not order again.
TEST(CompileStrategy, TheWorkedLongEntryIsTheWholeProgram) {
    const GeneratorSettings s = settings_with([](GeneratorSettings& s) {
        s.general.period = QStringLiteral("15分線");
        s.long_side.entry.lots = QStringLiteral("2");
        s.long_side.entry.from_opposite = false;
    });
    const std::string L = tokens("If @0340F > 0 Then");
    const Strings expected = {
        "114多單進場", "017|2422倉位多空/1|008|0250|021", latch(0), L, "270口數|008|0252", "270參考價位|008|0310F",
        "2504.空單平倉/全數/參考價位#", "2501.多單建倉/口數#/參考價位#", "024D▲16777215", "268TX 台指期/10/1/2/0",
        latch_set(0), "020", "019", "270口數|008|0252", replay_price(0), "2504.空單平倉/全數/參考價位#",
        "2501.多單建倉/口數#/參考價位#", "024D▲16777215", "020", "020"};
    EXPECT_EQ(texts(compiled(s, grids({{LongEntryGrid, {"If @0340F > 0 Then"}}}))), expected);
}

TEST(CompileStrategy, RefusesWithoutAnEntryABadReferencePriceAndPastTheRoom) {
    const std::string no_entry = QString::fromUtf16(kNoEntryMessage).toStdString();
    const std::string bad_price = QString::fromUtf16(kBadReferencePriceMessage).toStdString();
    const std::string too_long = QString::fromUtf16(kTooManyLinesMessage).toStdString();
    // An entry with one If row takes 20 lines, and a prefix adds its comment and one blank line.
    // So 1978 prefix rows give 1 + 1978 + 1 + 20 = 2000 lines, which still fits, and 1979 give
    // 2001.
    std::vector<std::string> prefix_of_1978(1978, S), prefix_of_1979(1979, S);
    // 500 rows, 499 of them again after the Else.
    std::vector<std::string> once_and_replayed(500, S);
    // The If in row 0 makes the 499 statements after it replay. One such entry is 19 lines of
    // frame, 500 rows and 499 replayed rows, 1018 in all, and would fit alone. Two of them with
    // the blank line between come to 2037 and are refused, so the limit counts the written lines
    // and not the grid rows.
    once_and_replayed[0] = A;
    struct Case {
        const char* what;
        Change change;
        GeneratorGridLines grids;
        std::string refusal;  // empty: compiled
    };
    // The reference price is checked just for sections that get written: the bad add-on price
    // passes because its grid is empty. A price that is none of the four bar prices needs a letter
    // as its second character, so V and V1 fail while Xb passes whatever its first character is.
    const Case cases[] = {
        {"every grid but the entries", nullptr,
         grids({{LongAddOnGrid, {A}}, {LongExitGrid, {A}}, {ShortAddOnGrid, {A}}, {ShortExitGrid, {A}}, {PrefixGrid, {S}}}),
         no_entry},
        {"an empty reference price", [](GeneratorSettings& s) { s.long_side.entry.reference_price.clear(); },
         grids({{LongEntryGrid, {A}}}), bad_price},
        {"one character", [](GeneratorSettings& s) { s.short_side.entry.reference_price = QStringLiteral("V"); },
         grids({{LongEntryGrid, {A}}, {ShortEntryGrid, {A}}}), bad_price},
        {"no variable letter second", [](GeneratorSettings& s) { s.long_side.exit.reference_price = QStringLiteral("V1"); },
         grids({{LongEntryGrid, {A}}, {LongExitGrid, {A}}}), bad_price},
        {"a bad price of a section not written", [](GeneratorSettings& s) { s.long_side.add_on.reference_price = QStringLiteral("V"); },
         grids({{LongEntryGrid, {A}}}), ""},
        {"any first character before the letter", [](GeneratorSettings& s) { s.long_side.entry.reference_price = QStringLiteral("Xb"); },
         grids({{LongEntryGrid, {A}}}), ""},
        {"2000 lines", nullptr, [&] { auto g = grids({{LongEntryGrid, {A}}}); g[PrefixGrid] = rows(prefix_of_1978); return g; }(), ""},
        {"2001 lines", nullptr, [&] { auto g = grids({{LongEntryGrid, {A}}}); g[PrefixGrid] = rows(prefix_of_1979); return g; }(),
         too_long},
        {"rows copied twice count twice", nullptr, grids({{LongEntryGrid, once_and_replayed}, {ShortEntryGrid, once_and_replayed}}),
         too_long},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<QList<TokenLine>> lines = compile_strategy(settings_with(c.change), c.grids);
        // An accepted case stops here, so the loop shows that it compiles but not how long the
        // result is.
        if (c.refusal.empty()) {
            ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
            continue;
        }
        ASSERT_FALSE(lines.ok());
        EXPECT_EQ(lines.error().toStdString(), c.refusal);
        EXPECT_EQ(lines.kind(), ErrorKind::InvalidArgument);
    }
    // The largest prefix is compiled again to pin the exact size. Without this the 2000 lines case
    // would still pass if the frame grew shorter, and it would no longer test the edge.
    const Result<QList<TokenLine>> full = compile_strategy(plain_settings(), [&] {
        auto g = grids({{LongEntryGrid, {A}}});
        g[PrefixGrid] = rows(prefix_of_1978);
        return g;
    }());
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full->size(), 2000);
}

// A grid takes 500 rows: If rows, with or without a statement after them. Each count makes a
// program file that the runner loads and runs, or is refused before anything is written: the
// compile past 2000 lines, the file past the items it holds. Within the If levels the runner
// nests, the rows stand as they always have.
TEST(CompileStrategy, EveryRowCountAGridTakesRunsOrIsRefused) {
    // One change serves two grid cases, because it turns on the window of the long entry and of
    // the short add-on. The window adds an If of its own between the position guard and the latch.
    const auto time_window = [](GeneratorSettings& s) {
        s.long_side.entry.time_window = true;
        s.short_side.add_on.time_window = true;
    };
    // The runner nests 20 If levels. The position guard and the latch use two, which leaves 18 for
    // the rows, and a time window uses a third, which leaves 17.
    const struct {
        const char* what;
        GeneratorGrid grid;
        Change change;
        bool statement;  // the last row is S
        int levels;      // the If levels left for the rows
    } grid_cases[] = {
        {"long entry", LongEntryGrid, nullptr, false, 18},
        {"long entry in a time window, then a statement", LongEntryGrid, time_window, true, 17},
        {"short add-on in a time window", ShortAddOnGrid, time_window, false, 17},
        {"long exit, then a statement replayed", LongExitGrid, nullptr, true, 18},
        {"short exit", ShortExitGrid, nullptr, false, 18},
    };
    const std::string too_long = QString::fromUtf16(kTooManyLinesMessage).toStdString();
    QTemporaryDir dir;
    // The drive mapper takes c: to the folder c under the temporary directory, so the program path
    // and the path on_disk() reads name the same file.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("c/mirvap")));
    const DriveMapper drives{dir.path()};
    const QString file = QStringLiteral("c:\\mirvap\\gen.rda");
    const QByteArray old_file = "\"old\"\r\n";
    // A file that cannot be opened reads as empty, which differs from old_file, so a refused write
    // that removed the old program also fails the comparison.
    const auto on_disk = [&] {
        QFile f(dir.path() + QStringLiteral("/c/mirvap/gen.rda"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const auto& g : grid_cases) {
        // Refusals must be monotonic in the row count: after the first refusal, by the compile or
        // by the file, no larger count of the same grid may be written. The check after the loop
        // makes sure that 500 rows do reach a refusal, so that path is really taken for each grid.
        bool refused_before = false;
        for (const int n : {1, 16, 17, 18, 19, 20, 21, 22, 50, 100, 200, 300, 400, 450, 499, 500}) {
            SCOPED_TRACE(std::string(g.what) + ", " + std::to_string(n) + " rows");
            std::vector<std::string> words(size_t(n), A);
            // With a statement the last row is replaced, not added, so n rows hold n - 1 If rows.
            // At n = 1 the grid is a lone statement with no If at all.
            if (g.statement) words.back() = S;
            // Both entries are filled first, since a program without an entry is refused and an
            // add-on or exit grid alone would not compile. The grid under test then replaces its
            // own rows, which for the long entry means the filler too.
            GeneratorGridLines filled = grids({{LongEntryGrid, {A}}, {ShortEntryGrid, {A}}});
            filled[g.grid] = rows(words);
            const GeneratorSettings settings = settings_with(g.change);
            const Result<QList<TokenLine>> lines = compile_strategy(settings, filled);
            if (!lines) {
                EXPECT_EQ(lines.error().toStdString(), too_long);
                refused_before = true;
                continue;
            }
            const bool any_goto = std::any_of(lines->begin(), lines->end(),
                                              [](const TokenLine& l) { return l.startsWith(QStringLiteral("022")); });
            // A line starting with 022 has to appear exactly when the If rows exceed the levels
            // left. For the long exit with a statement, 19 rows hold 18 Ifs and need none, while
            // 20 rows hold 19 and do. This is what keeps grids within the levels in their plain
            // form.
            EXPECT_EQ(any_goto, (g.statement ? n - 1 : n) > g.levels);

            QFile(dir.path() + QStringLiteral("/c/mirvap/gen.rda")).remove();
            {
                // The block closes the file before write_compiled_program() runs, so the old bytes
                // are flushed to disk and no open handle is left on the path about to be replaced.
                QFile f(dir.path() + QStringLiteral("/c/mirvap/gen.rda"));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(old_file);
            }
            // The fixed seed gives each round the same random sequence, so a failing count fails
            // again on the next run.
            QRandomGenerator random(1);
            const Status written = write_compiled_program(drives, file, QStringLiteral("產生"), settings.general.period, *lines,
                                                          QStringLiteral("0123-ABCD"), CodePage::big5(), random);
            if (!written) {
                EXPECT_TRUE(written.error().startsWith(QStringLiteral("策略程式有"))) << written.error().toStdString();
                // A refusal by the writer must come before it touches the target, so the earlier
                // program has to be there byte for byte.
                EXPECT_EQ(on_disk(), old_file);
                refused_before = true;
                continue;
            }
            EXPECT_FALSE(refused_before) << "a larger grid written after a smaller one was refused";
            StrategyProgram program;
            TitleWindow window;
            ASSERT_TRUE(read_program_file(drives, file, CodePage::big5(), program, window).ok());
            // The loaded program states its own line count, and just that many lines are compared;
            // whatever program_lines holds beyond them is not part of the program. The runner
            // check then uses the period read back from the file, so the period's round trip is
            // exercised as well.
            EXPECT_EQ(program.program_lines.mid(0, program.line_count), *lines);
            expect_runner_accepts(*lines, program.program_period);
        }
        EXPECT_TRUE(refused_before) << g.what;
    }
}

// Where the If rows cannot be set apart (rows after them that are not closed blocks) or are not
// the grid's (the prefix program's own blocks), a block past the levels is refused in the grid's
// name with the levels it has; so is a 21st loop inside the others.
TEST(CompileStrategy, BlocksPastTheLevelsOfAnotherShapeAreRefused) {
    // The If rows come first and are left open; the rows in after decide the shape. An Else there,
    // or End Ifs that close more than the rows' own block, makes a shape the compile cannot
    // rearrange.
    const auto deep = [](int ifs, std::vector<std::string> after) {
        std::vector<std::string> words(size_t(ifs), A);
        words.insert(words.end(), after.begin(), after.end());
        return words;
    };
    // The prefix closes its own blocks and has no guard or latch around it, so it gets all 20
    // levels: 21 nested Ifs are refused and 20 pass.
    std::vector<std::string> prefix_21 = deep(21, {});
    prefix_21.insert(prefix_21.end(), 21, E);
    std::vector<std::string> prefix_20 = deep(20, {});
    prefix_20.insert(prefix_20.end(), 20, E);
    // The number in each message is the count of levels left for that grid, not the runner's
    // total: 18 behind guard and latch, 17 with a time window, 20 for the prefix. Eighteen Ifs
    // with an Else therefore compile without a window and are refused with one.
    const struct {
        const char* what;
        Change change;
        GeneratorGridLines grids;
        std::string refusal;  // empty: compiled
    } cases[] = {
        {"an Else after 19 If rows", nullptr, grids({{LongEntryGrid, deep(19, {"Else", S})}}), "「多單建倉」的If巢狀超過18層，無法編譯!!"},
        {"an Else after 18", nullptr, grids({{LongEntryGrid, deep(18, {"Else", S})}}), ""},
        {"an Else after 18 in a time window", [](GeneratorSettings& s) { s.short_side.entry.time_window = true; },
         grids({{ShortEntryGrid, deep(18, {"Else", S})}}), "「空單建倉」的If巢狀超過17層，無法編譯!!"},
        {"an End If of a block before the rows", nullptr, grids({{LongEntryGrid, {A}}, {LongAddOnGrid, deep(19, {E, E})}}),
         "「多單加碼」的If巢狀超過18層，無法編譯!!"},
        {"a prefix 21 deep", nullptr, [&] { auto g = grids({{LongEntryGrid, {A}}}); g[PrefixGrid] = rows(prefix_21); return g; }(),
         "「前置程式」的If巢狀超過20層，無法編譯!!"},
        {"a prefix 20 deep", nullptr, [&] { auto g = grids({{LongEntryGrid, {A}}}); g[PrefixGrid] = rows(prefix_20); return g; }(), ""},
        {"21 loops in a statement after the rows", nullptr, [&] {
             // Loops are counted apart from If blocks. These stand inside the guard, the latch and
             // one If row, yet the message still names 20 levels, so the surrounding Ifs take
             // nothing from the loops' room.
             std::vector<std::string> loops(21, "For:a:1/2/1");
             loops.insert(loops.end(), 21, "Next");
             return grids({{LongEntryGrid, deep(1, loops)}});
         }(),
         "「多單建倉」的For巢狀超過20層，無法編譯!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<QList<TokenLine>> lines = compile_strategy(settings_with(c.change), c.grids);
        if (c.refusal.empty()) {
            ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
            // None of the cases changes the period, so the index of the plain settings fits each
            // compiled program here.
            expect_runner_accepts(*lines, period_index_of(plain_settings()));
            continue;
        }
        ASSERT_FALSE(lines.ok());
        EXPECT_EQ(lines.error().toStdString(), c.refusal);
        EXPECT_EQ(lines.kind(), ErrorKind::InvalidArgument);
    }
}

TEST(CompileStrategy, SectionsStandInTheirOrderWithTheirBlankLines) {
    struct Case {
        const char* what;
        Change change;
        GeneratorGridLines grids;
        Strings outline;
    };
    const Case cases[] = {
        {"only a short entry", nullptr, grids({{ShortEntryGrid, {A}}}), {"1:", "2:114空單進場"}},
        {"prefix, long add-on, long entry", nullptr, grids({{PrefixGrid, {S}}, {LongAddOnGrid, {A}}, {LongEntryGrid, {A}}}),
         {"1:114前置程式", "3:", "4:114多單加碼進場", "22:", "23:114多單進場"}},
        {"prefix then the short entry", nullptr, grids({{PrefixGrid, {S}}, {ShortEntryGrid, {A}}}),
         {"1:114前置程式", "3:", "4:", "5:114空單進場"}},
        {"a short add-on puts a blank before the long entry", nullptr, grids({{ShortAddOnGrid, {A}}, {LongEntryGrid, {A}}}),
         {"1:", "2:114空單加碼進場", "20:", "21:114多單進場"}},
        {"both entries and both stop-losses",
         [](GeneratorSettings& s) { s.long_side.exit.stop_loss = s.short_side.exit.stop_loss = true; },
         grids({{LongEntryGrid, {A}}, {ShortEntryGrid, {A}}}),
         {"1:114多單進場", "21:", "22:114空單進場", "42:", "43:114多單停損", "59:", "60:114空單停損"}},
        {"no exit box ticked adds nothing", nullptr, grids({{LongEntryGrid, {A}}}), {"1:114多單進場"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outline(compiled(settings_with(c.change), c.grids)), c.outline);
    }

    // Everything on: the fixed order, each section after a blank line but the first (the prefix's
    // own blank line stands before the long add-on).
    const GeneratorSettings all = settings_with([](GeneratorSettings& s) {
        // Both sides get the four boxes; the conditional exits have no box and are written because
        // their grids are filled below.
        for (SideSettings* side : {&s.long_side, &s.short_side}) {
            side->exit.stop_loss = side->exit.take_profit = side->exit.trailing = side->exit.end_of_day = true;
        }
    });
    const QList<TokenLine> lines = compiled(all, grids({{PrefixGrid, {S}}, {LongAddOnGrid, {A}}, {ShortAddOnGrid, {A}}, {LongEntryGrid, {A}},
                                                         {ShortEntryGrid, {A}}, {LongExitGrid, {A}}, {ShortExitGrid, {A}}}));
    Strings comments;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QStringLiteral("114"))) continue;
        comments.push_back(lines[i].toStdString());
        // The test on i comes first so that the very first line does not look at index -1. The
        // expectation then says both things at once: no blank before the first section, one before
        // each later section.
        const bool blank_before = i > 0 && lines[i - 1].isEmpty();
        EXPECT_EQ(blank_before, i > 0) << lines[i].toStdString();
    }
    // Within a kind the long section comes before the short one, and the order of kinds is prefix,
    // add-ons, entries, stop-loss, take-profit, trailing, end of day, conditional exit. The
    // add-ons stand ahead of the entries in the program.
    EXPECT_EQ(comments, (Strings{"114前置程式", "114多單加碼進場", "114空單加碼進場", "114多單進場", "114空單進場", "114多單停損",
                                 "114空單停損", "114多單停利", "114空單停利", "114多單浮動停利", "114空單浮動停利", "114多單尾盤平倉",
                                 "114空單尾盤平倉", "114多單條件出場", "114空單條件出場"}));
}

// Every section on, by either route and with the SMS: each "/" list written is its code's whole
// list and reads back as written.
TEST(CompileStrategy, EveryListWrittenIsItsCodesWholeList) {
    // The codes are gathered over both routes, because the order line is written on the system
    // route and the command file on the other. Comparing the union with a fixed set makes a list
    // that is newly written, or no longer written, show up here.
    std::set<int> codes;
    for (const bool system_route : {true, false}) {
        SCOPED_TRACE(system_route);
        const GeneratorSettings all = settings_with([&](GeneratorSettings& s) {
            s.general.system_route = system_route;
            s.general.sms = true;
            for (SideSettings* side : {&s.long_side, &s.short_side}) {
                side->exit.stop_loss = side->exit.take_profit = side->exit.trailing = side->exit.end_of_day = true;
            }
        });
        const std::set<int> written = expect_whole_lists(
            compiled(all, grids({{LongAddOnGrid, {A}}, {ShortAddOnGrid, {A}}, {LongEntryGrid, {A}}, {ShortEntryGrid, {A}},
                                 {LongExitGrid, {A}}, {ShortExitGrid, {A}}})));
        codes.insert(written.begin(), written.end());
    }
    EXPECT_EQ(codes, (std::set<int>{fn::BarCounter, fn::BarIndex, fn::Position, fn::Signal, fn::Trigger, fn::SendSms,
                                    fn::Order}));
}

TEST(CompileStrategy, EveryPeriodBearingTokenCarriesTheProgramsLetter) {
    // The 5-minute and the daily period share the letter D, so a wrong choice between those two
    // would not show in this test.
    const struct {
        const char* period;
        QChar letter;
    } cases[] = {{"5分線", u'D'}, {"10分線", u'E'}, {"15分線", u'F'}, {"300分線", u'M'}, {"日線", u'D'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        const GeneratorSettings s = settings_with([&](GeneratorSettings& s) {
            s.general.period = QString::fromUtf8(c.period);
            s.long_side.entry.time_window = true;
            s.long_side.exit.stop_loss = s.long_side.exit.trailing = s.long_side.exit.end_of_day = true;
            s.short_side.exit.reference_price = QStringLiteral("最低價");
        });
        // The count guards against an empty pass: if the filter below matched nothing, no letter
        // would be compared and the loop would still succeed.
        int seen = 0;
        for (const TokenLine& l : compiled(s, grids({{LongEntryGrid, {A}}, {ShortEntryGrid, {A}}, {ShortExitGrid, {A}}}))) {
            for (const QString& t : l.split(u'|')) {
                const std::optional<int> code = function_code(t);
                if (!code || !((*code >= fn::OpenPrice && *code <= fn::ClosePrice) || *code == fn::BarTime)) continue;
                ++seen;
                // A token is a three-digit code, a 0 and the period letter. In 2180D the code is
                // 218 and the two characters from index 3 are 0D. Numbers, variables and operators
                // are skipped by the filter above, so an assertion here concerns a bar price or
                // the bar time.
                EXPECT_EQ(t.mid(3, 2), QString(u'0') + c.letter) << t.toStdString();
            }
        }
        EXPECT_GE(seen, 8);
    }
}

// Each case compares a whole section, so an additional, missing or moved line fails. The order,
// SMS and sound lines stand before the latch set and are absent after the Else, where just the
// replayed rows, lots, stored price, position lines and mark return.
TEST(CompileStrategy, EntryAndAddOnSectionsLineByLine) {
    struct Case {
        const char* what;
        Change change;
        GeneratorGridLines grids;
        std::string comment;
        Strings lines;
    };
    const Case cases[] = {
        {"long add-on: system route at market, time window, SMS and sound",
         [](GeneratorSettings& s) {
             // The maximum becomes a second condition in the position guard: the lots held are
             // compared with 0253, joined by 014 to the test of the position's side.
             s.long_side.add_on.max_lots = QStringLiteral("3");
             // The window adds one If between the guard and the latch, and so a third End If at
             // the section's end for latch, window and guard.
             s.long_side.add_on.time_window = true;
             // The leading blank must not reach the program: the condition is expected as 025850.
             s.long_side.add_on.window_from = QStringLiteral(" 850");
             s.long_side.add_on.reference_price = QStringLiteral("收盤價");
             s.long_side.add_on.sound = true;
             s.general.sms = true;
         },
         grids({{LongEntryGrid, {A}}, {LongAddOnGrid, {"If Vx = 2 Then", "Va = 1"}}}), "多單加碼進場",
         {"114多單加碼進場", "017|2422倉位多空/1|009|0250|014|2423口數/1|011|0253|021",
          "017|2180D|010|025850|014|2180D|012|0251345|021", latch(2), "017|323|008|0252|021", "100|008|0251", "270口數|008|0251",
          "270參考價位|008|0340D", "2501.多單建倉/口數#/參考價位#", "024D△16777215", "268TX 台指期/10/1/系統/0",
          "302|008|223^程式交易--多單加碼1口", kSms, "125ding.wav單", latch_set(2), "020", "019", "100|008|0251",
          "270口數|008|0251", replay_price(2), "2501.多單建倉/口數#/參考價位#", "024D△16777215", "020", "020", "020"}},
        {"short add-on through the order program: the limit is unused, S1$ the negative lots held",
         [](GeneratorSettings& s) {
             // Without the system route there is no 268 line. The lots variable is overwritten
             // with the negative of the lots held to fill S1$, after the position lines have used
             // the two lots. The Else branch sets it to 0252 again, because the replay needs the
             // lots of the add-on and not the value sent to the order program.
             s.general.system_route = false;
             s.short_side.add_on.lots = QStringLiteral("2");
             s.short_side.add_on.max_lots = QStringLiteral("4");
             s.short_side.add_on.limit = true;
         },
         grids({{ShortEntryGrid, {A}}, {ShortAddOnGrid, {B}}}), "空單加碼進場",
         {"114空單加碼進場", "017|2422倉位多空/1|011|0250|014|2423口數/1|011|0254|021", latch(3), tokens(B), "270口數|008|0252",
          "270參考價位|008|0310D", "2502.空單建倉/口數#/參考價位#", "024U▽16777215", "270口數|008|2423口數/1|002|025-1",
          "300|008|231口數#", "301|008|231參考價位#", kCommandLine, latch_set(3), "020", "019", "270口數|008|0252", replay_price(3),
          "2502.空單建倉/口數#/參考價位#", "024U▽16777215", "020", "020"}},
        {"short add-on on the system route orders as the long one does",
         [](GeneratorSettings& s) { s.short_side.add_on.limit = true; },
         grids({{ShortEntryGrid, {A}}, {ShortAddOnGrid, {B}}}), "空單加碼進場",
         {"114空單加碼進場", "017|2422倉位多空/1|011|0250|014|2423口數/1|011|0251|021", latch(3), tokens(B), "270口數|008|0251",
          "270參考價位|008|0310D", "2502.空單建倉/口數#/參考價位#", "024U▽16777215", "268TX 台指期/Va/0/系統/0", latch_set(3),
          "020", "019", "270口數|008|0251", replay_price(3), "2502.空單建倉/口數#/參考價位#", "024U▽16777215", "020", "020"}},
        {"long entry from a short position, at a limit, with its own window",
         [](GeneratorSettings& s) {
             // At a limit the order line carries the variable and a 0, as in Vc/0, where a market
             // order carries 10/1. An entry puts its own lots after that, and an add-on puts 系統
             // there.
             s.long_side.entry.limit = true;
             s.long_side.entry.limit_variable = QStringLiteral("Vc");
             s.long_side.entry.time_window = true;
             s.long_side.entry.window_to = QStringLiteral("1300");
             s.long_side.entry.reference_price = QStringLiteral("最高價");
             s.long_side.entry.mark = QStringLiteral("多頭");
             s.long_side.entry.sound = true;
             s.long_side.entry.sound_file = QStringLiteral("in.wav");
         },
         grids({{LongEntryGrid, {A, S}}}), "多單進場",
         {"114多單進場", "017|2422倉位多空/1|012|0250|021", "017|2180D|010|025850|014|2180D|012|0251300|021", latch(0), tokens(A),
          tokens(S), "270口數|008|0251", "270參考價位|008|0320D", "2504.空單平倉/全數/參考價位#", "2501.多單建倉/口數#/參考價位#",
          "024D多16777215", "268TX 台指期/Vc/0/1/0", "125in.wav單", latch_set(0), "020", "019", tokens(S), "270口數|008|0251",
          replay_price(0), "2504.空單平倉/全數/參考價位#", "2501.多單建倉/口數#/參考價位#", "024D多16777215", "020", "020", "020"}},
        {"short entry through the order program: lots trimmed in the lines, as typed in the message",
         [](GeneratorSettings& s) {
             s.general.system_route = false;
             s.general.sms = true;
             // The blanks show where trimming happens: the assignment and S1$ get 2 and -2, while
             // the message keeps the typed text and reads 空單建倉 2 口.
             s.short_side.entry.lots = QStringLiteral(" 2 ");
             // An empty mark is allowed; the mark line then has the side letter followed at once
             // by the colour number.
             s.short_side.entry.mark.clear();
         },
         grids({{ShortEntryGrid, {A}}}), "空單進場",
         {"114空單進場", "017|2422倉位多空/1|010|0250|021", latch(1), tokens(A), "270口數|008|0252", "270參考價位|008|0310D",
          "2503.多單平倉/全數/參考價位#", "2502.空單建倉/口數#/參考價位#", "024U16777215", "300|008|223^-2",
          "301|008|231參考價位#", kCommandLine, "302|008|223^程式交易--空單建倉 2 口", kSms, latch_set(1), "020", "019",
          "270口數|008|0252", replay_price(1), "2503.多單平倉/全數/參考價位#", "2502.空單建倉/口數#/參考價位#", "024U16777215",
          "020", "020"}},
        {"short entry from flat only, at market",
         [](GeneratorSettings& s) {
             // Turning off from_opposite changes the guard from 010 to 008 and nothing else: the
             // line closing an opposite long is still written. The short entry's lots appear as -3
             // in the order line but as 0253 in the lots assignment.
             s.short_side.entry.from_opposite = false;
             s.short_side.entry.lots = QStringLiteral("3");
         },
         grids({{ShortEntryGrid, {A}}}), "空單進場",
         {"114空單進場", "017|2422倉位多空/1|008|0250|021", latch(1), tokens(A), "270口數|008|0253", "270參考價位|008|0310D",
          "2503.多單平倉/全數/參考價位#", "2502.空單建倉/口數#/參考價位#", "024U▼16777215", "268TX 台指期/10/1/-3/0", latch_set(1),
          "020", "019", "270口數|008|0253", replay_price(1), "2503.多單平倉/全數/參考價位#", "2502.空單建倉/口數#/參考價位#",
          "024U▼16777215", "020", "020"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(section_of(compiled(settings_with(c.change), c.grids), c.comment), c.lines);
    }
}

// A variable's code by its letter, in both runs of codes; a variable's latch keeps its slot off 0.
TEST(CompileStrategy, ReferencePricesReadTheirCodes) {
    // Variable codes run in two stretches by letter, counted from a = 0. Letters a to l are 100
    // plus the index, so Vl is 100 + 11 = 111; from m on it is 300 plus the index, so Vm is 312
    // and Vz is 325. The pairs chosen are the ends of both stretches.
    const struct {
        const char* price;
        const char* token;
        bool variable;
    } cases[] = {
        {"開盤價", "0310D", false}, {"最高價", "0320D", false}, {"最低價", "0330D", false}, {"收盤價", "0340D", false},
        {"Va", "1000D", true},      {"Vl", "1110D", true},      {"Vm", "3120D", true},      {"Vz", "3250D", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        // Entry and exit each have a reference price of their own. Running both shows that a
        // section reads its own setting and stores it in its own slot, 0 for the long entry and 6
        // for the long conditional exit.
        for (bool exit : {false, true}) {
            const GeneratorSettings s = settings_with([&](GeneratorSettings& s) {
                (exit ? s.long_side.exit.reference_price : s.long_side.entry.reference_price) = QString::fromUtf8(c.price);
            });
            const Strings lines = section_of(compiled(s, grids({{LongEntryGrid, {A}}, {LongExitGrid, {A}}})),
                                             exit ? "多單條件出場" : "多單進場");
            const int slot = exit ? 6 : 0;
            // latch() asks whether the slot equals 0, so a variable worth 0 stored as it is would
            // look like a latch that was not set. A variable's store line therefore has a longer
            // right-hand side, while a bar price is stored directly.
            const std::string set = c.variable ? latch_set(slot) + "|000|0250|003|270參考價位" : latch_set(slot);
            EXPECT_NE(std::find(lines.begin(), lines.end(), "270參考價位|008|" + std::string(c.token)), lines.end());
            EXPECT_NE(std::find(lines.begin(), lines.end(), set), lines.end());
            EXPECT_NE(std::find(lines.begin(), lines.end(), replay_price(slot)), lines.end());
        }
    }
}

TEST(CompileStrategy, ExitSectionsLineByLine) {
    // The list item holds exactly 31 blanks between its two words. Building them by count keeps
    // the number visible, since one blank more or less in a literal would be hard to spot and
    // would fail the comparison.
    const std::string blanks(31, ' ');
    struct Case {
        const char* what;
        Change change;
        std::string comment;
        Strings lines;
    };
    // The sections differ mainly in the condition after the latch. In these cases stop-loss,
    // take-profit and trailing use the close as reference price and the end-of-day exit uses the
    // open, while the conditional exit follows its reference_price setting. Each replays its
    // position line at the stored price, except end of day, which has no latch and so no Else.
    const Case cases[] = {
        {"long stop-loss, each entry, 30 points", [](GeneratorSettings& s) { s.long_side.exit.stop_loss = true; }, "多單停損",
         {"114多單停損", kLongHeld, latch(4), "017|2660/任一筆單/虧損/30|008|026|021", "270參考價位|008|0340D",
          "2503.多單平倉/全數/參考價位#", "024D◎16777215", "268TX 台指期/10/1/0/0", latch_set(4), "020", "019", replay_price(4),
          "2503.多單平倉/全數/參考價位#", "024D◎16777215", "020", "020"}},
        {"points trimmed in the condition, as typed in the message",
         [](GeneratorSettings& s) {
             s.long_side.exit.stop_loss = true;
             // The typed blanks are cut in the condition, giving 虧損/30, but stay in the message,
             // giving 多單停損 30 點.
             s.long_side.exit.stop_loss_points = QStringLiteral(" 30 ");
             s.general.sms = true;
         },
         "多單停損",
         {"114多單停損", kLongHeld, latch(4), "017|2660/任一筆單/虧損/30|008|026|021", "270參考價位|008|0340D",
          "2503.多單平倉/全數/參考價位#", "024D◎16777215", "268TX 台指期/10/1/0/0", "302|008|223^程式交易--多單停損 30 點", kSms,
          latch_set(4), "020", "019", replay_price(4), "2503.多單平倉/全數/參考價位#", "024D◎16777215", "020", "020"}},
        {"short stop-loss on the average, a variable's points, through the order program, with sound",
         [](GeneratorSettings& s) {
             // An exit through the order program sends a plain 0 as S1$, where an entry sends its
             // signed lots. The variable name Va goes into the loss condition as text, in the
             // place a number would have.
             s.general.system_route = false;
             s.short_side.exit.stop_loss = true;
             s.short_side.exit.stop_loss_scope = QStringLiteral("平均成本");
             s.short_side.exit.stop_loss_points = QStringLiteral("Va");
             s.short_side.exit.sound = true;
         },
         "空單停損",
         {"114空單停損", kShortHeld, latch(5), "017|2660/平均成本/虧損/Va|008|026|021", "270參考價位|008|0340D",
          "2504.空單平倉/全數/參考價位#", "024U◎16777215", "300|008|223^0", "301|008|231參考價位#", kCommandLine, "125ding.wav單",
          latch_set(5), "020", "019", replay_price(5), "2504.空單平倉/全數/參考價位#", "024U◎16777215", "020", "020"}},
        {"short take-profit", [](GeneratorSettings& s) {
             s.short_side.exit.take_profit = true;
             s.short_side.exit.mark = QStringLiteral("利");
         },
         "空單停利",
         {"114空單停利", kShortHeld, latch(7), "017|2660/任一筆單/獲利/30|008|026|021", "270參考價位|008|0340D",
          "2504.空單平倉/全數/參考價位#", "024U利16777215", "268TX 台指期/10/1/0/0", latch_set(7), "020", "019", replay_price(7),
          "2504.空單平倉/全數/參考價位#", "024U利16777215", "020", "020"}},
        {"long trailing stop", [](GeneratorSettings& s) { s.long_side.exit.trailing = true; }, "多單浮動停利",
         {"114多單浮動停利", kLongHeld, latch(8), "270建倉距離|008|240971118/1145/1|001|2428第" + blanks + "次建倉K線序號/1",
          "017|2662/建倉距離#/高點下跌/30|008|026|021", "270參考價位|008|0340D", "2503.多單平倉/全數/參考價位#", "024D◎16777215",
          "268TX 台指期/10/1/0/0", latch_set(8), "020", "019", replay_price(8), "2503.多單平倉/全數/參考價位#", "024D◎16777215",
          "020", "020"}},
        {"short trailing stop with SMS", [](GeneratorSettings& s) {
             s.short_side.exit.trailing = true;
             // The trailing stop takes two lines for its condition: the first computes the
             // distance since the entry as a difference, and the second uses it by name, so their
             // order matters. The trailing blank is cut in the condition and kept in the message,
             // which reads 浮動停利25 點.
             s.short_side.exit.trailing_points = QStringLiteral("25 ");
             s.general.sms = true;
         },
         "空單浮動停利",
         {"114空單浮動停利", kShortHeld, latch(9), "270建倉距離|008|240971118/1145/1|001|2428第" + blanks + "次建倉K線序號/1",
          "017|2662/建倉距離#/低點上漲/25|008|026|021", "270參考價位|008|0340D", "2504.空單平倉/全數/參考價位#", "024U◎16777215",
          "268TX 台指期/10/1/0/0", "302|008|223^程式交易--空單浮動停利25 點", kSms, latch_set(9), "020", "019", replay_price(9),
          "2504.空單平倉/全數/參考價位#", "024U◎16777215", "020", "020"}},
        {"long end of day on 15-minute bars, at the open, no latch",
         [](GeneratorSettings& s) {
             // The time test is an equality with 0251345 on the bar time of the chosen period, so
             // the period's letter F shows up both there and in the price.
             s.general.period = QStringLiteral("15分線");
             s.long_side.exit.end_of_day = true;
         },
         "多單尾盤平倉",
         {"114多單尾盤平倉", kLongHeld, "017|2180F|008|0251345|021", "270參考價位|008|0310F", "2503.多單平倉/全數/參考價位#",
          "024D◎16777215", "268TX 台指期/10/1/0/0", "020", "020"}},
        {"short end of day with SMS and sound",
         [](GeneratorSettings& s) {
             s.short_side.exit.end_of_day = true;
             s.short_side.exit.end_of_day_time = QStringLiteral("1330");
             s.short_side.exit.sound = true;
             s.general.sms = true;
         },
         "空單尾盤平倉",
         {"114空單尾盤平倉", kShortHeld, "017|2180D|008|0251330|021", "270參考價位|008|0310D", "2504.空單平倉/全數/參考價位#",
          "024U◎16777215", "268TX 台指期/10/1/0/0", "302|008|223^程式交易--空單尾盤平倉", kSms, "125ding.wav單", "020", "020"}},
        {"long conditional exit at the close", [](GeneratorSettings& s) { s.long_side.exit.reference_price = QStringLiteral("收盤價"); },
         "多單條件出場",
         {"114多單條件出場", kLongHeld, latch(6), tokens(A), "270參考價位|008|0340D", "2503.多單平倉/全數/參考價位#",
          "024D◎16777215", "268TX 台指期/10/1/0/0", latch_set(6), "020", "019", replay_price(6), "2503.多單平倉/全數/參考價位#",
          "024D◎16777215", "020", "020"}},
        {"short conditional exit through the order program with SMS",
         [](GeneratorSettings& s) {
             s.general.system_route = false;
             s.general.sms = true;
             s.short_side.exit.mark = QStringLiteral("※");
         },
         "空單條件出場",
         {"114空單條件出場", kShortHeld, latch(7), tokens(A), "270參考價位|008|0310D", "2504.空單平倉/全數/參考價位#",
          "024U※16777215", "300|008|223^0", "301|008|231參考價位#", kCommandLine, "302|008|223^程式交易--空單條件出場", kSms,
          latch_set(7), "020", "019", replay_price(7), "2504.空單平倉/全數/參考價位#", "024U※16777215", "020", "020"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One set of grids serves all cases. The long entry is there because a program needs an
        // entry, and the exit grids matter just to the two conditional cases. section_of() picks
        // the section by its comment, so the other sections do not disturb the comparison.
        EXPECT_EQ(section_of(compiled(settings_with(c.change), grids({{LongEntryGrid, {A}}, {LongExitGrid, {A}}, {ShortExitGrid, {A}}})),
                             c.comment),
                  c.lines);
    }
}

// The section's own blank line counted: 17, 18 and 10 on the system route without SMS and sound.
TEST(CompileStrategy, ExitSectionLineCounts) {
    struct Case {
        const char* what;
        Change tick;
        std::string comment;
        int lines;
    };
    // The base counts are for a plain program. Trailing has one line more than stop-loss for the
    // distance, and end of day has seven fewer because it lacks the latch and the whole replay
    // branch.
    const Case sections[] = {
        {"stop-loss", [](GeneratorSettings& s) { s.long_side.exit.stop_loss = true; }, "多單停損", 17},
        {"take-profit", [](GeneratorSettings& s) { s.short_side.exit.take_profit = true; }, "空單停利", 17},
        {"trailing", [](GeneratorSettings& s) { s.long_side.exit.trailing = true; }, "多單浮動停利", 18},
        {"end of day", [](GeneratorSettings& s) { s.short_side.exit.end_of_day = true; }, "空單尾盤平倉", 10},
    };
    // The command file costs two lines net, since two assignments and the command line replace the
    // single order line. SMS adds the message assignment and the send line, sound adds one line,
    // and together they make 2 + 2 + 1 = 5.
    const struct {
        const char* what;
        Change change;
        int more;
    } extras[] = {
        {"nothing more", nullptr, 0},
        {"command file", [](GeneratorSettings& s) { s.general.system_route = false; }, 2},
        {"SMS", [](GeneratorSettings& s) { s.general.sms = true; }, 2},
        {"sound", [](GeneratorSettings& s) { s.long_side.exit.sound = s.short_side.exit.sound = true; }, 1},
        {"all three", [](GeneratorSettings& s) {
             s.general.system_route = false;
             s.general.sms = true;
             s.long_side.exit.sound = s.short_side.exit.sound = true;
         },
         5},
    };
    for (const Case& c : sections) {
        for (const auto& x : extras) {
            SCOPED_TRACE(std::string(c.what) + ", " + x.what);
            const GeneratorSettings s = settings_with([&](GeneratorSettings& s) {
                c.tick(s);
                if (x.change) x.change(s);
            });
            // section_of() returns the section without the blank line before it, so 1 is added to
            // match the counts in the table.
            EXPECT_EQ(int(section_of(compiled(s, grids({{LongEntryGrid, {A}}})), c.comment).size()) + 1, c.lines + x.more);
        }
    }
}

// How many If rows the copied rows leave open, and which rows the replay branch repeats.
TEST(CompileStrategy, CopiedRowsCloseTheirOpenIfsAndReplayFromTheInnermost) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int end_ifs;
        std::vector<std::string> replayed;
    };
    // Two things are tested apart: the If rows still open at the end need End Ifs before the Else,
    // and the statements after the open If are repeated after it. With A and S one If stays open
    // and S is replayed; with A and B two stay open and there is nothing to replay; a lone S or a
    // block that closes itself gives neither.
    const Case cases[] = {
        {"two If rows", {A, B}, 2, {}},
        {"an If and an assignment", {A, S}, 1, {S}},
        {"an assignment and an If", {S, A}, 1, {}},
        {"one plain statement", {S}, 0, {}},
        {"rows that close their own block", {A, S, E}, 0, {}},
        // The End If repeated after the Else closes the latch, and the If after it takes the
        // section's last End If: the blocks still pair.
        {"If, statement, End If, If, statement", {A, S, E, B, S}, 1, {S, E, B, S}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entry before replays a row of its own, which the exit does not inherit.
        const GeneratorGridLines g = grids({{LongEntryGrid, {A, S}}, {LongExitGrid, c.rows}});
        const Strings exit = section_of(compiled(plain_settings(), g), "多單條件出場");
        // Each search starts where the last one ended, so the three lines must come in this order.
        // A missing line makes the later searches return the end too, and the single assertion on
        // replay covers all three before any range is built from them.
        const auto set = std::find(exit.begin(), exit.end(), latch_set(6));
        const auto otherwise = std::find(set, exit.end(), "019");
        const auto replay = std::find(otherwise, exit.end(), replay_price(6));
        ASSERT_NE(replay, exit.end());
        EXPECT_EQ(Strings(set + 1, otherwise), Strings(size_t(c.end_ifs), "020"));
        Strings expected;
        for (const std::string& w : c.replayed) expected.push_back(tokens(w));
        EXPECT_EQ(Strings(otherwise + 1, replay), expected);
        // The expected lines are checked against grid_copy() as well, which ties the written
        // program to the scan of the rows. A start row of 0 means there is no replay, and max()
        // makes a depth below 0 count as no End If to add.
        const section::GridCopy copy = section::grid_copy(rows(c.rows));
        EXPECT_EQ(std::max(copy.open_if_depth, 0), c.end_ifs);
        EXPECT_EQ(copy.replay_start_row == 0, c.replayed.empty());
    }
}

// Rows that close more blocks than they open are written as they stand, with no End If of the
// compile's own; the runner's block check reports them when the program runs.
TEST(CompileStrategy, MoreEndIfRowsThanIfRowsAreWrittenAsTheyStand) {
    // The section opens three Ifs, the guard, the latch and the row, but holds four End Ifs. The
    // surplus one is what the runner has to report.
    const GeneratorGridLines g = grids({{LongEntryGrid, {A, E, E}}});
    const Result<QList<TokenLine>> lines = compile_strategy(plain_settings(), g);
    ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
    const Strings entry = section_of(*lines, "多單進場");
    const auto set = std::find(entry.begin(), entry.end(), latch_set(0));
    ASSERT_NE(set, entry.end());
    EXPECT_EQ(*(set + 1), "019") << "no End If between the latch set and the Else";
    // The rows' two, then the latch's and the guard's.
    EXPECT_EQ(std::count(entry.begin(), entry.end(), tokens(E)), 4);

    // The compile accepts these rows, so the error has to come from a run. The program is loaded
    // and given a view before run_fresh(), and both the end state and the message about an End If
    // without an If are checked.
    RunnerFixture f(1);
    f.use_drives();
    f.load(program_from(*lines, 2));
    f.view(1, f.book.display_bars.count);
    f.run_fresh();
    EXPECT_NE(f.runner.last_end(), RunEnd::Normal);
    EXPECT_TRUE(f.runner.last_failure().contains(QStringLiteral("有EndIf，沒有If!!")))
        << f.runner.last_failure().toStdString();
}

// Take-profit and the conditional exit of a side hold the same slot; route 0 writes an order line.
TEST(CompileStrategy, TakeProfitAndConditionalExitShareTheirSlot) {
    // Both sides get their take-profit, and the exit grids add the conditional exits, so each
    // shared slot is used by two sections of one program. When one of the pair has set the slot,
    // the latch test of the other finds it set and goes to its Else.
    const GeneratorSettings s = settings_with([](GeneratorSettings& s) { s.long_side.exit.take_profit = s.short_side.exit.take_profit = true; });
    const QList<TokenLine> lines = compiled(s, grids({{LongEntryGrid, {A}}, {LongExitGrid, {A}}, {ShortExitGrid, {A}}}));
    for (const auto& [comment, slot] : std::vector<std::pair<std::string, int>>{
             {"多單停利", 6}, {"多單條件出場", 6}, {"空單停利", 7}, {"空單條件出場", 7}}) {
        SCOPED_TRACE(comment);
        const Strings section = section_of(lines, comment);
        ASSERT_GE(section.size(), 3u);
        // Index 2 is the latch test, after the comment and the position guard; the size check
        // above keeps the access in range.
        EXPECT_EQ(section[2], latch(slot));
        EXPECT_NE(std::find(section.begin(), section.end(), latch_set(slot)), section.end());
        EXPECT_NE(std::find(section.begin(), section.end(), "268TX 台指期/10/1/0/0"), section.end());
    }
}

}  // namespace
}  // namespace kavo::testing
