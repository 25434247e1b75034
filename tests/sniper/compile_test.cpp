// The day-trade program line by line: one direction's sections in their order, every piece's
// tokens, the line counts, and the refusal. Every program compiled here also runs in the chart's
// runner.

#include "generator/compile_fixture.h"
#include "sniper/sniper_settings.h"

#include <algorithm>
#include <functional>
#include "sniper/sniper_compile.h"
#include "support/written_lists.h"

#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

using Strings = std::vector<std::string>;

// The guards that open the sections: an entry section starts with kFlat, a long exit with
// kLongHeld and a short exit with kShortHeld. They differ in one token, the comparison 008, 009 or
// 011, so a wrong guard shows as a single changed token in an expected list.
const std::string kFlat = "017|2422倉位多空/1|008|0250|021";
const std::string kLongHeld = "017|2422倉位多空/1|009|0250|021";
const std::string kShortHeld = "017|2422倉位多空/1|011|0250|021";
// The line that writes the command file. Its S1$ and S2$ are filled by the 300 and 301 lines that
// must stand before it, and the path after the z is the command file of the loaded defaults.
const std::string kCommandLine = "259[yyyy]/[mm]/[dd]□[hh]:[nn]:[ss]□[S1$]□[S2$]zc:\\cmd.txt";
// The ending shared by the 024 mark lines. What stands before it varies: U in the short program, D
// in the long one, then the sign of the section, such as 損 for the stop-loss.
const std::string kMark = "16777215";
// A latch is one stored cell, named by its slot. latch tests the cell against 0 (a number is 025
// followed by its digits), latch_set stores the reference price in it, and replay_price reads that
// price back. Once the price is stored the test fails and the section runs its Else half, so the
// three must name the same cell.
std::string latch(int slot) { return "017|238971118/1145/" + std::to_string(slot) + "/1|008|0250|021"; }
std::string latch_set(int slot) { return "238971118/1145/" + std::to_string(slot) + "/1|008|270參考價位"; }
std::string replay_price(int slot) { return "270參考價位|008|238971118/1145/" + std::to_string(slot) + "/1"; }

const std::string A = "If Vx = 1 Then";
const std::string B = "If Va >= 0 Then";
// Expected rows are built from the same words that are fed to the compile, so a test states that a
// row passes through unchanged without spelling out its tokens.
std::string tokens(const std::string& words) { return line(words).toStdString(); }

SniperSettings plain() { return loaded_sniper_settings(QStringLiteral("ding.wav")); }
// Both boxes are set, so the settings say long without a leftover short tick. The rest stays at
// the loaded defaults, which makes this the exact counterpart of plain().
SniperSettings long_side() {
    SniperSettings s = plain();
    s.short_side = false;
    s.long_side = true;
    return s;
}

// The file numbers of the periods start above 100 and the runner takes the bare index, so a period
// numbered 102 runs as 2.
int period_index(const SniperSettings& s) { return period_file_number_of(s.period).toInt() - 100; }

// Compiles, has the runner accept the program under the period of the settings, and returns the
// lines as text. A refusal is recorded as a failure and gives an empty list, so the calling test
// goes on. Tests that look at one section through section() call this as well, with the result
// cast away, for the runner's check.
Strings compiled(const SniperSettings& s, const std::vector<std::string>& entry,
                 const std::vector<std::string>& exits = {}) {
    const Result<QList<TokenLine>> lines = compile_day_trade(s, rows(entry), rows(exits));
    if (!lines) {
        ADD_FAILURE() << "refused: " << lines.error().toStdString();
        return {};
    }
    expect_runner_accepts(*lines, period_index(s));
    return texts(*lines);
}

// Compiles with the single entry row A and cuts out the section that opens with the given comment.
// A refusal gives an empty list with no failure recorded and nothing goes to the runner, so check
// the size before indexing the result or taking iterators into it.
Strings section(const SniperSettings& s, const std::string& comment, const std::vector<std::string>& exits = {}) {
    const Result<QList<TokenLine>> lines = compile_day_trade(s, rows({A}), rows(exits));
    if (!lines) return {};
    return section_of(*lines, comment);
}

TEST(DayTradeCompile, TheLoadDefaultsGiveTheTwentyLineShortProgram) {
    // The program has two halves, split by the 019, which is the Else of the latch. The first half
    // takes the current price, sends the 268 order and sets the latch; the second draws the same
    // trades at the stored price and has no 268 line, so a replay sends no order. The 020 before
    // the 019 closes the row's If, and the last two close the latch and the guard.
    const Strings expected = {
        "114空單進場",
        kFlat,
        latch(1),
        tokens(A),
        "270口數|008|0251",
        "270參考價位|008|0340D",
        "2503.多單平倉/全數/參考價位#",
        "2502.空單建倉/口數#/參考價位#",
        "024U▼" + kMark,
        "268TX 台指期/10/1/-1/0",
        latch_set(1),
        "020",
        "019",
        "270口數|008|0251",
        replay_price(1),
        "2503.多單平倉/全數/參考價位#",
        "2502.空單建倉/口數#/參考價位#",
        "024U▼" + kMark,
        "020",
        "020",
    };
    EXPECT_EQ(compiled(plain(), {A}), expected);
    // With neither direction ticked the compile still makes a program, and it is the short one,
    // line for line.
    SniperSettings neither = plain();
    neither.short_side = false;
    EXPECT_EQ(compiled(neither, {A}), expected);
}

TEST(DayTradeCompile, TheLongProgramMirrorsTheShortOne) {
    // Two different rows show that they keep their order and that each gets an End If before the
    // 019: 18 + 2 * 2 = 22 lines. Against the short program the slot is 0 instead of 1, the order
    // line carries 1 instead of -1, and the position closed first is the short one.
    EXPECT_EQ(compiled(long_side(), {A, B}), (Strings{
                                                 "114多單進場",
                                                 kFlat,
                                                 latch(0),
                                                 tokens(A),
                                                 tokens(B),
                                                 "270口數|008|0251",
                                                 "270參考價位|008|0340D",
                                                 "2504.空單平倉/全數/參考價位#",
                                                 "2501.多單建倉/口數#/參考價位#",
                                                 "024D▲" + kMark,
                                                 "268TX 台指期/10/1/1/0",
                                                 latch_set(0),
                                                 "020",
                                                 "020",
                                                 "019",
                                                 "270口數|008|0251",
                                                 replay_price(0),
                                                 "2504.空單平倉/全數/參考價位#",
                                                 "2501.多單建倉/口數#/參考價位#",
                                                 "024D▲" + kMark,
                                                 "020",
                                                 "020",
                                             }));
}

// The command-file route writes the final position as S1$: plus or minus the lots on entry, 0 on
// every exit.
TEST(DayTradeCompile, TheCommandFileRouteWritesTheFinalPosition) {
    for (const bool is_long : {true, false}) {
        SCOPED_TRACE(is_long ? "long" : "short");
        SniperSettings s = is_long ? long_side() : plain();
        // Leaving the system route replaces the one 268 line with three: S1$ is set, S2$ is set,
        // then the file is written. That is the net gain of 2 lines a section which the line
        // counts rely on.
        s.system_route = false;
        s.lots = QStringLiteral("2");
        s.stop_loss = true;
        const Strings entry = section(s, is_long ? "多單進場" : "空單進場");
        const Strings order = {std::string("300|008|223^") + (is_long ? "2" : "-2"), "301|008|231參考價位#", kCommandLine};
        ASSERT_GE(entry.size(), 13u);
        EXPECT_EQ(Strings(entry.begin() + 9, entry.begin() + 12), order);
        const Strings exit = section(s, is_long ? "多單停損" : "空單停損");
        // An exit has no lots line and a single trade, so its command lines start two places
        // earlier, at 7, and 11 lines reach the latch being set at 10.
        ASSERT_GE(exit.size(), 11u);
        EXPECT_EQ(Strings(exit.begin() + 7, exit.begin() + 10),
                  (Strings{"300|008|223^0", "301|008|231參考價位#", kCommandLine}));
        (void)compiled(s, {A});
    }
}

// The lots are trimmed where they are a number and kept as typed in the message.
TEST(DayTradeCompile, ALotsBoxWithBlanksIsTrimmedButInTheMessage) {
    SniperSettings s = long_side();
    // The same box ends up in three places: 0252 in the lots line and /2/ in the order line, both
    // trimmed, and " 2 " with its blanks in the message text. The outputs stand in the order 268,
    // message, sound, and the latch is set after them.
    s.lots = QStringLiteral(" 2 ");
    s.sms = true;
    s.entry_sound = true;
    const Strings entry = section(s, "多單進場");
    ASSERT_GE(entry.size(), 16u);
    EXPECT_EQ(entry[4], "270口數|008|0252");
    EXPECT_EQ(entry[9], "268TX 台指期/10/1/2/0");
    EXPECT_EQ(entry[10], "302|008|223^程式交易--多單建倉 2 口");
    EXPECT_EQ(entry[11], "267" + plain().mobile.toStdString() + "/S3$/單次");
    EXPECT_EQ(entry[12], "125ding.wav單");
    EXPECT_EQ(entry[13], latch_set(0));
    (void)compiled(s, {A});
}

TEST(DayTradeCompile, EveryPeriodBearingTokenCarriesThePeriodsLetter) {
    const struct {
        const char* period;
        const char* letter;
    } cases[] = {{"5分線", "D"}, {"15分線", "F"}, {"60分線", "I"}, {"300分線", "M"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        SniperSettings s = long_side();
        s.period = QString::fromUtf8(c.period);
        s.tail_exit = true;
        const Strings lines = compiled(s, {A});
        // One entry row gives 20 lines and the tail section 10 with its blank line. Checking the
        // total first makes the index below safe to use.
        ASSERT_EQ(lines.size(), 30u);
        EXPECT_EQ(lines[5], std::string("270參考價位|008|0340") + c.letter);
        const Strings tail = section(s, "多單尾盤平倉");
        ASSERT_GE(tail.size(), 4u);
        EXPECT_EQ(tail[2], std::string("017|2180") + c.letter + "|008|0251345|021");
        // The tail exit prices at 0310, the open of the bar, where the entry above uses 0340.
        EXPECT_EQ(tail[3], std::string("270參考價位|008|0310") + c.letter);
    }
}

TEST(DayTradeCompile, StopLossAndTakeProfitSectionsInOrderWithTheirSlots) {
    SniperSettings s = long_side();
    s.stop_loss = s.take_profit = true;
    // The blanks test the same split as for the lots: the condition line gets 35, while the
    // message keeps " 35 " as typed.
    s.take_profit_points = QStringLiteral(" 35 ");
    s.sms = true;
    s.exit_sound = true;
    s.exit_sound_file = QStringLiteral("out.wav");
    const Strings lines = compiled(s, {A});
    const std::string sms = "267" + s.mobile.toStdString() + "/S3$/單次";
    // Without outputs a stop-loss is 16 lines plus its blank line; the SMS adds two and the sound
    // one, so 19 stand here. The order line carries 0 because an exit leaves no position, and the
    // message, sound and order are absent from the half after the 019.
    const Strings stop = {
        "114多單停損",
        kLongHeld,
        latch(4),
        "017|2660/任一筆單/虧損/20|008|026|021",
        "270參考價位|008|0340D",
        "2503.多單平倉/全數/參考價位#",
        "024D損" + kMark,
        "268TX 台指期/10/1/0/0",
        "302|008|223^程式交易--多單停損20點",
        sms,
        "125out.wav單",
        latch_set(4),
        "020",
        "019",
        replay_price(4),
        "2503.多單平倉/全數/參考價位#",
        "024D損" + kMark,
        "020",
        "020",
    };
    // section_of takes token lines, so the texts are turned back. Both exit sections then come
    // from the one program that the runner has accepted, instead of from a second compile.
    QList<TokenLine> as_lines;
    for (const std::string& l : lines) as_lines << QString::fromStdString(l);
    EXPECT_EQ(section_of(as_lines, "多單停損"), stop);
    const Strings take = section_of(as_lines, "多單停利");
    ASSERT_GE(take.size(), 9u);
    EXPECT_EQ(take[2], latch(6));
    EXPECT_EQ(take[3], "017|2660/任一筆單/獲利/35|008|026|021");
    EXPECT_EQ(take[6], "024D利" + kMark);
    EXPECT_EQ(take[8], "302|008|223^程式交易--多單停利 35 點");

    // Each exit section follows a blank line of its own, the stop-loss before the take-profit.
    const auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
    // A comment that is not found gives the number of lines. A missing stop-loss would then be no
    // smaller than take_at, and the ASSERT_LT ends the test before the lines in front of the
    // comments are read.
    const auto stop_at = at("114多單停損");
    const auto take_at = at("114多單停利");
    ASSERT_LT(stop_at, take_at);
    EXPECT_EQ(lines[size_t(stop_at - 1)], "");
    EXPECT_EQ(lines[size_t(take_at - 1)], "");

    // A short exit uses the slot after its long counterpart: stop-loss 4 and 5, take-profit 6 and
    // 7. Two sections on one slot would latch each other, so a new section needs a slot of its
    // own.
    SniperSettings short_s = plain();
    short_s.stop_loss = short_s.take_profit = true;
    EXPECT_EQ(section(short_s, "空單停損")[2], latch(5));
    EXPECT_EQ(section(short_s, "空單停損")[1], kShortHeld);
    EXPECT_EQ(section(short_s, "空單停損")[6], "024U損" + kMark);
    EXPECT_EQ(section(short_s, "空單停利")[2], latch(7));
}

TEST(DayTradeCompile, TheTrailingStopCountsTheBarsSinceTheFirstEntry) {
    // This line sets 建倉距離, which the condition after it reads as 建倉距離#, so the two cannot change
    // places. The run of 31 blanks is part of the token and has to match exactly. The line is the
    // same for both directions.
    const std::string distance = "270建倉距離|008|240971118/1145/1|001|2428第" + std::string(31, ' ') + "次建倉K線序號/1";
    SniperSettings s = plain();
    s.trailing = true;
    s.trailing_points = QStringLiteral("15");
    (void)compiled(s, {A});
    // The distance line makes this section one longer than a stop-loss. A short position leaves
    // when the price rises from its low (低點上漲) by the points; the long one below leaves when it
    // falls from its high (高點下跌), with the default of 20 points.
    EXPECT_EQ(section(s, "空單浮動停利"), (Strings{
                                                 "114空單浮動停利",
                                                 kShortHeld,
                                                 latch(9),
                                                 distance,
                                                 "017|2662/建倉距離#/低點上漲/15|008|026|021",
                                                 "270參考價位|008|0340D",
                                                 "2504.空單平倉/全數/參考價位#",
                                                 "024U浮" + kMark,
                                                 "268TX 台指期/10/1/0/0",
                                                 latch_set(9),
                                                 "020",
                                                 "019",
                                                 replay_price(9),
                                                 "2504.空單平倉/全數/參考價位#",
                                                 "024U浮" + kMark,
                                                 "020",
                                                 "020",
                                             }));
    SniperSettings l = long_side();
    l.trailing = true;
    const Strings long_trailing = section(l, "多單浮動停利");
    ASSERT_GE(long_trailing.size(), 5u);
    EXPECT_EQ(long_trailing[2], latch(8));
    EXPECT_EQ(long_trailing[3], distance);
    EXPECT_EQ(long_trailing[4], "017|2662/建倉距離#/高點下跌/20|008|026|021");
}

TEST(DayTradeCompile, TheTailExitClosesAtTheOpenOfItsBarWithoutALatch) {
    SniperSettings s = long_side();
    s.tail_exit = true;
    s.tail_exit_time = QStringLiteral("1330");
    s.sms = true;
    (void)compiled(s, {A});
    // With no latch there is no 019 half and no stored price to replay. The two 020 close the held
    // guard and the time test, which leaves 9 lines, or 11 with the SMS.
    EXPECT_EQ(section(s, "多單尾盤平倉"), (Strings{
                                                "114多單尾盤平倉",
                                                kLongHeld,
                                                "017|2180D|008|0251330|021",
                                                "270參考價位|008|0310D",
                                                "2503.多單平倉/全數/參考價位#",
                                                "024D尾" + kMark,
                                                "268TX 台指期/10/1/0/0",
                                                "302|008|223^程式交易--多單尾盤平倉",
                                                "267" + s.mobile.toStdString() + "/S3$/單次",
                                                "020",
                                                "020",
                                            }));
}

// The exit list's section comes last, on slot 2 in both directions, with an End If a row.
TEST(DayTradeCompile, TheConditionalExitIsLastOnSlotTwo) {
    for (const bool is_long : {true, false}) {
        SCOPED_TRACE(is_long ? "long" : "short");
        SniperSettings s = is_long ? long_side() : plain();
        // The four other exits are all switched on, so the conditional one has to come after every
        // section that could follow it. The comparison runs from its comment to the end of the
        // program, which also shows that nothing comes later.
        s.stop_loss = s.take_profit = s.trailing = s.tail_exit = true;
        const Strings lines = compiled(s, {A}, {A, B});
        const std::string comment = is_long ? "114多單條件出場" : "114空單條件出場";
        const auto start = std::find(lines.begin(), lines.end(), comment);
        ASSERT_NE(start, lines.end());
        EXPECT_EQ(*(start - 1), "");
        const Strings tail(start, lines.end());
        EXPECT_EQ(tail, (Strings{
                            comment,
                            is_long ? kLongHeld : kShortHeld,
                            latch(2),
                            tokens(A),
                            tokens(B),
                            "270參考價位|008|0340D",
                            is_long ? "2503.多單平倉/全數/參考價位#" : "2504.空單平倉/全數/參考價位#",
                            std::string(is_long ? "024D◎" : "024U◎") + kMark,
                            "268TX 台指期/10/1/0/0",
                            latch_set(2),
                            "020",
                            "020",
                            "019",
                            replay_price(2),
                            is_long ? "2503.多單平倉/全數/參考價位#" : "2504.空單平倉/全數/參考價位#",
                            std::string(is_long ? "024D◎" : "024U◎") + kMark,
                            "020",
                            "020",
                        }));
    }
}

// Entry 18 + 2 a row, stop-loss or take-profit 17, trailing 18, tail 10, conditional exit 15 + 2
// a row, each section's blank line included; the command file and the SMS add 2 a section, the
// sounds 1.
TEST(DayTradeCompile, LineCountsFollowTheSectionsAndOutputs) {
    // Each row costs two lines, its If and its End If, which is where the 2 a row comes from. The
    // sums are left open where several parts meet: the exit sound case is 20 for the entry, 17 for
    // the stop-loss, 15 + 2 for the one exit row, and 2 sounds.
    const struct {
        const char* what;
        std::function<void(SniperSettings&)> set;
        int entry_rows, exit_rows;
        size_t lines;
    } cases[] = {
        {"one entry row", [](SniperSettings&) {}, 1, 0, 20},
        {"three entry rows", [](SniperSettings&) {}, 3, 0, 24},
        {"stop-loss", [](SniperSettings& s) { s.stop_loss = true; }, 1, 0, 37},
        {"take-profit", [](SniperSettings& s) { s.take_profit = true; }, 1, 0, 37},
        {"trailing", [](SniperSettings& s) { s.trailing = true; }, 1, 0, 38},
        {"tail exit", [](SniperSettings& s) { s.tail_exit = true; }, 1, 0, 30},
        {"two exit rows", [](SniperSettings&) {}, 1, 2, 39},
        {"entry sound", [](SniperSettings& s) { s.entry_sound = true; }, 1, 0, 21},
        {"exit sound on two exits", [](SniperSettings& s) { s.exit_sound = s.stop_loss = true; }, 1, 1, 20 + 17 + 17 + 2},
        {"SMS on entry and tail",
         [](SniperSettings& s) {
             s.sms = true;
             s.tail_exit = true;
         },
         1, 0, 22 + 12},
        {"command file on entry and stop-loss",
         [](SniperSettings& s) {
             s.system_route = false;
             s.stop_loss = true;
         },
         1, 0, 22 + 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both directions must give the same count, since a long and a short section differ in
        // their tokens and not in their number of lines.
        for (const bool is_long : {true, false}) {
            SniperSettings s = is_long ? long_side() : plain();
            c.set(s);
            const std::vector<std::string> entry(size_t(c.entry_rows), A);
            const std::vector<std::string> exits(size_t(c.exit_rows), A);
            EXPECT_EQ(compiled(s, entry, exits).size(), c.lines) << (is_long ? "long" : "short");
        }
    }
}

// Each list takes 100 rows; the flat or held guard and the latch leave the runner 18 levels of If
// for them. Up to 18 rows the lines are the ones they always were; every count, in either list,
// makes a program that the runner loads and runs.
TEST(DayTradeCompile, EveryRowCountEitherListTakesMakesAProgramThatRuns) {
    // Up to 18 rows each one nests. From 19 on, the first 17 nest and the others take turns on the
    // level that is left, so the 18th row changes its form too: 19 rows give 18 + 34 + 2 * 4 = 60
    // lines, and 100 rows give 18 + 34 + 83 * 4 = 384.
    for (int n = 1; n <= 100; ++n) {
        SCOPED_TRACE(n);
        // The long program gets the rows as its entry list and the short one as its exit list,
        // behind a single entry row. That row's entry section is the 20 in the exit sums.
        const std::vector<std::string> many(size_t(n), A);
        const size_t entry = compiled(long_side(), many).size();
        const size_t exits = compiled(plain(), {A}, many).size();
        if (n <= 18) {
            EXPECT_EQ(entry, size_t(18 + 2 * n));
            EXPECT_EQ(exits, size_t(20 + 15 + 2 * n));
        } else {
            // The rows past the 17th take four lines each.
            EXPECT_EQ(entry, size_t(18 + 2 * 17 + 4 * (n - 17)));
            EXPECT_EQ(exits, size_t(20 + 15 + 2 * 17 + 4 * (n - 17)));
        }
    }
}

// The 18th and 19th rows each in a block of their own, whose Else leaves for the End Ifs of the
// seventeen rows before them (line 36).
TEST(DayTradeCompile, RowsPastTheLevelsStandInBlocksOfTheirOwn) {
    const std::vector<std::string> rows19(19, A);
    const Strings lines = compiled(long_side(), rows19);
    ASSERT_EQ(lines.size(), 60u);
    const Strings alone = {tokens(A), "019", "022360", "020"};
    EXPECT_EQ(Strings(lines.begin() + 3, lines.begin() + 20), Strings(17, tokens(A)));
    EXPECT_EQ(Strings(lines.begin() + 20, lines.begin() + 24), alone);
    EXPECT_EQ(Strings(lines.begin() + 24, lines.begin() + 28), alone);
    EXPECT_EQ(lines[28], "270口數|008|0251");
    EXPECT_EQ(lines[34], latch_set(0));
    EXPECT_EQ(Strings(lines.begin() + 35, lines.begin() + 52), Strings(17, "020"));
    EXPECT_EQ(lines[52], "019");
}

// Rows restored from a file edited elsewhere that are not a chain of If lines cannot be set
// apart; past the levels they are refused before any line is written, in the list's words.
TEST(DayTradeCompile, RowsOfAnotherShapePastTheLevelsAreRefused) {
    // Nineteen rows exceed the 18 levels, and the Else after them is no If, so the list cannot be
    // split into blocks. The same list is then given as the exit list, where the message must say
    // 平倉條件 in place of 建倉條件.
    std::vector<std::string> entry(19, A);
    entry.push_back("Else");
    const Result<QList<TokenLine>> deep = compile_day_trade(long_side(), rows(entry), {});
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error(), QString::fromUtf8("「建倉條件」的If巢狀超過18層，無法編譯!!"));
    EXPECT_EQ(deep.kind(), ErrorKind::InvalidArgument);
    const Result<QList<TokenLine>> exit = compile_day_trade(long_side(), rows({A}), rows(entry));
    ASSERT_FALSE(exit.ok());
    EXPECT_EQ(exit.error(), QString::fromUtf8("「平倉條件」的If巢狀超過18層，無法編譯!!"));
    // Within the levels such rows are written as they stand.
    entry.erase(entry.begin());
    // Eighteen If rows and the Else remain. Each If adds its line and its End If, while the Else
    // adds just its own line: 18 + 36 + 1 = 55.
    EXPECT_EQ(compiled(long_side(), entry).size(), size_t(18 + 2 * 18 + 1));
}

TEST(DayTradeCompile, ExitsAloneMakeNoProgram) {
    SniperSettings s = long_side();
    s.stop_loss = s.take_profit = s.trailing = s.tail_exit = true;
    // All the exits are on and the exit list has a row, so the empty entry list is the one reason
    // left for the refusal.
    const Result<QList<TokenLine>> lines = compile_day_trade(s, {}, rows({A}));
    ASSERT_FALSE(lines.ok());
    EXPECT_EQ(lines.error(), QString::fromUtf16(kNoEntryMessage));
    EXPECT_EQ(lines.kind(), ErrorKind::InvalidArgument);
}

// Every section on, for either side, by either route and with the SMS: each "/" list written is
// its code's whole list and reads back as written.
TEST(DayTradeCompile, EveryListWrittenIsItsCodesWholeList) {
    // Collected over the four programs because no single one needs to hold every code: the 268
    // order line, for one, is replaced when the command file is used.
    std::set<int> codes;
    for (const bool long_program : {false, true}) {
        for (const bool system_route : {true, false}) {
            SCOPED_TRACE(std::to_string(long_program) + " " + std::to_string(system_route));
            SniperSettings s = long_program ? long_side() : plain();
            s.system_route = system_route;
            s.sms = true;
            s.mobile = QStringLiteral("0912345678");
            s.stop_loss = s.take_profit = s.trailing = s.tail_exit = true;
            const Result<QList<TokenLine>> lines = compile_day_trade(s, rows({A}), rows({B}));
            ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
            const std::set<int> written = expect_whole_lists(*lines);
            codes.insert(written.begin(), written.end());
        }
    }
    // The sets must be equal, so a section that starts to write a list of another code fails here
    // until the code is added, and so does a code that is no longer written.
    EXPECT_EQ(codes, (std::set<int>{fn::BarCounter, fn::BarIndex, fn::Position, fn::Signal, fn::Trigger, fn::SendSms,
                                    fn::Order}));
}

}  // namespace
}  // namespace kavo::testing
