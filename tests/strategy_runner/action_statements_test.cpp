/*
 * Runs small programs of action tokens through a RunnerFixture and checks what each statement
 * leaves behind: log records, calls noted by the fixture's host, bar counters, array cells or
 * files on a temporary drive. A single-bar test hands its program to run_once; a test over several
 * bars loads it, sets the view and calls run_fresh, and only then run_again for a rerun of the
 * newest bar. Each run is then judged by expect_normal or expect_failure before its effects are
 * compared. Statements placed after the tested one, often "Va = 1", show whether the run went on
 * or stopped there.
 */
#include "runner_fixture.h"

#include "support/blocking_guard.h"

#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kavo::testing {
namespace {

// ---- marks and colours ----

TEST(ShowMark, RecordsWithTheirDefaults) {
    struct Case {
        const char* token;
        const char* record;
    };
    // A record is kind 1, colour, place and mark, so "@024U▲255" becomes "1/255/U/▲". Missing
    // parts are filled in: place U, mark ◎ and colour 16777215. X is logged as written.
    const Case cases[] = {
        {"@024", "1/16777215/U/◎"},
        {"@024D", "1/16777215/D/◎"},
        {"@024D*", "1/16777215/D/*"},
        {"@024U▲255", "1/255/U/▲"},
        {"@024X●65280", "1/65280/X/●"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        RunnerFixture f;
        f.run_once(program_of({c.token}));
        expect_normal(f);
        EXPECT_EQ(log_of(f, 1), std::vector<QString>{u(c.record)});
    }
}

TEST(ShowMark, ALoopOfFiveLogsOnceAndARerunLogsItsBarAfresh) {
    RunnerFixture f;
    // Vz is 0 during the fresh run, so the second mark stays undrawn until the test sets
    // numeric[25], which is Vz counting from Va at 0. The five passes of the loop draw the same
    // mark, and equal records are kept once per bar.
    f.load(program_of({"For:i:1/5/1", "@024U◎255", "Next", "If Vz = 1 Then", "@024D*0", "EndIf"}));
    f.view(1, 3);
    f.run_fresh();
    expect_normal(f);
    for (int b = 1; b <= 3; ++b) EXPECT_EQ(log_of(f, b), std::vector<QString>{u("1/255/U/◎")}) << b;

    // The rerun of the newest bar logs what this execution drew, without the earlier records.
    f.runner.runtime.variables.numeric[25] = 1;
    // A rerun executes just the newest bar, so bar 3 gains the second mark while bar 2 keeps the
    // record of the fresh run.
    f.run_again();
    expect_normal(f);
    EXPECT_EQ(log_of(f, 3), (std::vector<QString>{u("1/255/U/◎"), u("1/0/D/*")}));
    EXPECT_EQ(log_of(f, 2), std::vector<QString>{u("1/255/U/◎")});
}

TEST(ShowMark, FiftyDifferentMarksFitAFiftyFirstFails) {
    for (int marks : {50, 51}) {
        SCOPED_TRACE(marks);
        Lines p;
        // The colour counts up to make every mark different; equal marks would collapse into one
        // record and never reach the limit.
        for (int k = 1; k <= marks; ++k) p.push_back("@024U*" + std::to_string(k));
        RunnerFixture f;
        f.run_once(program_of(p));
        if (marks == 50) {
            expect_normal(f);
            EXPECT_EQ(log_of(f, 1).size(), 50u);
            EXPECT_EQ(log_of(f, 1).back(), u("1/50/U/*"));
        } else {
            expect_failure(f, RunFault::Subscript);
        }
    }
}

// The record is 9 followed by the arguments unchanged. The second, identical line adds no record,
// as with marks.
TEST(BarColour, LogsTheArgumentsAsWrittenAndSetsTheFlag) {
    RunnerFixture f;
    f.run_once(program_of({"@243255/1/65280/0", "@243255/1/65280/0"}));
    expect_normal(f);
    EXPECT_EQ(log_of(f, 1), std::vector<QString>{u("9/255/1/65280/0")});
    EXPECT_TRUE(f.runner.bar_colours_changed);
}

TEST(Colours, AColourThatIsNoWholeNumberFails) {
    // Missing parts count as no number too: "@243255/1/0" has three of its four arguments and
    // "@244" has no colour at all. The colours are read before anything is logged or passed on, so
    // a failing line leaves no trace.
    const char* programs[] = {"@024U*red", "@243red/1/0/0", "@243255/1/0", "@244blue", "@244"};
    for (const char* token : programs) {
        SCOPED_TRACE(token);
        RunnerFixture f;
        f.run_once(program_of({token}));
        expect_failure(f, RunFault::TypeMismatch);
        EXPECT_TRUE(log_of(f, 1).empty());
        EXPECT_FALSE(f.runner.bar_colours_changed);
        EXPECT_TRUE(f.host.back_colours.empty());
    }
}

TEST(BackgroundColour, GoesToTheChart) {
    RunnerFixture f;
    f.run_once(program_of({"@24416711680"}));
    expect_normal(f);
    EXPECT_EQ(f.host.back_colours, std::vector<uint32_t>{16711680u});
}

// ---- sounds ----

TEST(Sound, OncePerBarFormPlaysOnceOnTheLastBarOverReruns) {
    RunnerFixture f;
    // The ending 單 selects the once-per-bar form and is not part of the file name; without it the
    // sound plays on every execution of the last bar.
    f.load(program_of({"@125alarm.wav單", "@125tick.wav"}));
    f.view(1, 5);
    f.run_fresh();
    expect_normal(f);
    EXPECT_EQ(f.host.sounds, (std::vector<QString>{"alarm.wav", "tick.wav"})) << "earlier bars play nothing";
    EXPECT_EQ(f.runner.runtime.once_sound_bar, 5);

    // Each rerun adds one tick.wav. The alarm stays silent because once_sound_bar already holds 5,
    // the bar being rerun.
    f.run_again();
    f.run_again();
    EXPECT_EQ(f.host.sounds, (std::vector<QString>{"alarm.wav", "tick.wav", "tick.wav", "tick.wav"}));

    // The next bar becomes the last: the once form plays again, on that bar only.
    f.view(2, 6);
    f.flags.new_bar_pending = true;
    f.run_again();
    expect_normal(f);
    EXPECT_EQ(f.host.sounds, (std::vector<QString>{"alarm.wav", "tick.wav", "tick.wav", "tick.wav", "alarm.wav", "tick.wav"}));
    EXPECT_EQ(f.runner.runtime.once_sound_bar, 6);
}

// ---- programs, keys and waits ----

TEST(OutsideProgram, StartsTheCommandLineAndAFailedStartFails) {
    RunnerFixture f;
    f.run_once(program_of({"@126c:\\tools\\report.exe"}));
    expect_normal(f);
    EXPECT_EQ(f.host.started_programs, std::vector<QString>{u("c:\\tools\\report.exe")});

    RunnerFixture g;
    // The host's answer has to be set before the run, since the statement turns a refused start
    // into InvalidArgument. Va staying 0 shows that the next line was not reached.
    g.host.start_result = fail(QStringLiteral("not on a virtual drive"));
    g.run_once(program_of({"@126/bin/sh", "Va = 1"}));
    expect_failure(g, RunFault::InvalidArgument);
    EXPECT_EQ(g.var('a'), 0);
}

TEST(HotKey, PrefixAndKey) {
    struct Case {
        const char* token;
        const char* keys;
    };
    // The token holds modifier, key label and keys to send. The label is not sent: "Shift/F1/{F1}"
    // gives "+{F1}". CTRL becomes ^, Shift + and Alt %, while 無 adds nothing.
    const Case cases[] = {
        {"@233無/Enter/{ENTER}", "{ENTER}"},
        {"@233CTRL/C/c", "^c"},
        {"@233Shift/F1/{F1}", "+{F1}"},
        {"@233Alt/X/x", "%x"},
        {"@233ctrl/C/c", "c"},  // the dialog writes "CTRL"; another spelling is no modifier
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        RunnerFixture f;
        f.run_once(program_of({c.token}));
        expect_normal(f);
        EXPECT_EQ(f.host.sent_keys, std::vector<QString>{u(c.keys)});
        EXPECT_TRUE(f.host.debug_notes.empty());
    }
}

// Unlike a program that does not start, a refused key does not end the run: Va is still set. The
// note carries both the keys and the host's reason.
TEST(HotKey, KeysThatCannotBeSentOnlyLeaveANote) {
    RunnerFixture f;
    f.host.send_keys_result = fail(QStringLiteral("the display has no XTest"));
    f.run_once(program_of({"@233CTRL/C/c", "Va = 1"}));
    expect_normal(f);
    EXPECT_EQ(f.var('a'), 1);
    ASSERT_EQ(f.host.debug_notes.size(), 1u);
    EXPECT_TRUE(f.host.debug_notes[0].contains(u"^c")) << f.host.debug_notes[0].toStdString();
    EXPECT_TRUE(f.host.debug_notes[0].contains(u"XTest")) << f.host.debug_notes[0].toStdString();
}

TEST(HotKey, AnArgumentMissingNowIsEmptyWhateverAnEarlierSplitLeft) {
    RunnerFixture f;
    // The second token has no key part. It must send a bare "^" and not "^c", which would mean
    // that the c of the line before had been kept.
    f.run_once(program_of({"@233CTRL/C/c", "@233CTRL"}));
    expect_normal(f);
    EXPECT_EQ(f.host.sent_keys, (std::vector<QString>{"^c", "^"}));
}

TEST(Delay, Milliseconds) {
    struct Case {
        const char* what;
        Lines program;
        std::vector<int> delays;
        // Empty when the run is expected to end normally.
        std::optional<RunFault> fault;
    };
    const Case cases[] = {
        {"a number", {"@234250"}, {250}, {}},
        {"rounded half to even", {"@2342.5"}, {2}, {}},
        {"0 does not wait", {"@2340"}, {}, {}},
        {"a text that is no number does not wait", {"@234abc"}, {}, {}},
        {"a negative number does not wait", {"@234-5"}, {}, {}},
        {"a V variable", {"Vc = 120.5", "@234Vc"}, {120}, {}},
        {"a named variable", {"#d = 300", "@234d#"}, {300}, {}},
        {"an undeclared named variable is 0", {"@234e#"}, {}, {}},
        {"the longest wait", {"@23465535"}, {65535}, {}},
        {"above the timer's range", {"@23465536"}, {}, RunFault::InvalidArgument},
        {"a V variable beyond slot 30", {"@234V\u0080"}, {}, RunFault::Subscript},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture f;
        f.run_once(program_of(c.program));
        if (c.fault) expect_failure(f, *c.fault);
        else expect_normal(f);
        // Compared after failures as well: a line that fails must not have waited first.
        EXPECT_EQ(f.host.delays, c.delays);
    }
}

// ---- single-bar counters ----

TEST(BarCounter, CurrentBarFlagSetsTheRunningBar) {
    RunnerFixture f;
    // The arguments are date, time, slot and flag. With flag 1 the running bar is the target and
    // date and time go unread, so "x" and "y" do no harm. Va counts the bars, which makes bar b
    // store b * 10 in slot 3.
    f.load(program_of({"Va = Va + 1", "@238x/y/3/1 = Va * 10"}));
    f.view(1, 5);
    f.run_fresh();
    expect_normal(f);
    for (int b = 1; b <= 5; ++b) EXPECT_EQ(f.runner.runtime.bar_slots.at(3, b), float(b * 10)) << b;
    EXPECT_EQ(f.runner.runtime.bar_slots.at(3, 6), 0);
}

TEST(BarCounter, DateAndTimeFindTheNewestBarFromTheViewsLastDown) {
    RunnerFixture f;
    // Bar 4 repeats the date and time of bar 2; the newest of them takes the value.
    f.book.display_bars(4, kBarDate) = f.book.display_bars(2, kBarDate);
    f.book.display_bars(4, kBarTime) = f.book.display_bars(2, kBarTime);
    // The time may come from a variable: Vb holds 855, the time of bar 2 and now of bar 4 too. The
    // search starts at bar 4, the view's last, so the 7 lands there and bar 2 stays 0.
    f.load(program_of({"Vb = 855", "@2381150302/Vb/1/0 = 7", "@2381150302/910/2/0 = 8"}));
    f.view(1, 4);
    f.run_fresh();
    expect_normal(f);
    const BarSlots& counters = f.runner.runtime.bar_slots;
    EXPECT_EQ(counters.at(1, 4), 7);
    EXPECT_EQ(counters.at(1, 2), 0);
    // 09:10 is bar 5, after the view's last bar.
    for (int b = 1; b <= 6; ++b) EXPECT_EQ(counters.at(2, b), 0) << b;
}

TEST(BarCounter, AnUnknownDateStoresNothingAndEvaluatesNothing) {
    RunnerFixture f;
    // The right side would fail with DivisionByZero if it were evaluated, so a normal end proves
    // that the bar is looked up first and the expression skipped when none matches.
    f.run_once(program_of({"@2381150302/9999/4/0 = 1 \\ 0"}));
    expect_normal(f);
    for (int b = 0; b <= 3; ++b) EXPECT_EQ(f.runner.runtime.bar_slots.at(4, b), 0) << b;
}

TEST(BarCounter, Slots) {
    struct Case {
        const char* what;
        Lines program;
        // Cases that expect a fault hold -1, which is never used as an index because the loop
        // moves on before the lookup.
        int slot;  // where 5 lands on bar 1
        std::optional<RunFault> fault;
    };
    // Slot 50 is the last one. A slot may be a number, a V variable or a declared name, and 2.5
    // rounds to 2. With flag 0 the date is needed, so "x" fails there although flag 1 accepts it.
    const Case cases[] = {
        {"slot 50", {"@238x/y/50/1 = 5"}, 50, {}},
        {"a V slot rounds half to even", {"Vc = 2.5", "@238x/y/Vc/1 = 5"}, 2, {}},
        {"a named slot", {"#s = 7", "@238x/y/s#/1 = 5"}, 7, {}},
        {"slot 51", {"@238x/y/51/1 = 5"}, -1, RunFault::Subscript},
        {"a negative slot", {"@238x/y/-1/1 = 5"}, -1, RunFault::Subscript},
        {"a slot that is no number", {"@238x/y/z/1 = 5"}, -1, RunFault::TypeMismatch},
        {"a date that is no number", {"@238x/850/1/0 = 5"}, -1, RunFault::TypeMismatch},
        {"an expression that fails", {"@238x/y/1/1 = 1 \\ 0"}, -1, RunFault::DivisionByZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture f;
        f.run_once(program_of(c.program));
        if (c.fault) {
            expect_failure(f, *c.fault);
            continue;
        }
        expect_normal(f);
        EXPECT_EQ(f.runner.runtime.bar_slots.at(c.slot, 1), 5);
    }
}

// ---- array cells ----

TEST(ArrayCell, CellsAndValuesAndTheirVariables) {
    struct Case {
        const char* what;
        Lines program;
        int array, cell;
        float value;
        std::optional<RunFault> fault;
    };
    // After 241 come two digits for the array, three for the cell, three filler characters and the
    // value: "02005xxx12.5" puts 12.5 into cell 5 of array 2. Cells from 901 name a variable
    // holding the cell number, so 901 is Va, whose 6.5 rounds to 6, and 932 would be slot 31.
    // Values from 9999901 name variables the same way.
    const Case cases[] = {
        {"a number into a cell", {"@24102005xxx12.5"}, 2, 5, 12.5f, {}},
        {"the last cell of the last array", {"@24110251xxx-3"}, 10, 251, -3, {}},
        {"cell 901 is numbered by Va", {"Va = 6.5", "@24103901xxx4"}, 3, 6, 4, {}},
        {"value 9999901 is Va's value", {"Va = 1.25", "@24104007xxx9999901"}, 4, 7, 1.25f, {}},
        {"value 9999902 is Vb's value", {"Vb = -8", "@24104007xxx9999902"}, 4, 7, -8, {}},
        {"array 11", {"@24111001xxx1"}, 0, 0, 0, RunFault::Subscript},
        {"cell 252", {"@24101252xxx1"}, 0, 0, 0, RunFault::Subscript},
        {"cell 901 with Va beyond the cells", {"Va = 300", "@24101901xxx1"}, 0, 0, 0, RunFault::Subscript},
        {"cell 932 names a slot beyond 30", {"@24101932xxx1"}, 0, 0, 0, RunFault::Subscript},
        {"a cell that is no number", {"@241019x1xxx1"}, 0, 0, 0, RunFault::TypeMismatch},
        {"a value that is no number", {"@24101001xxxmany"}, 0, 0, 0, RunFault::TypeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture f;
        f.run_once(program_of(c.program));
        if (c.fault) {
            expect_failure(f, *c.fault);
            continue;
        }
        expect_normal(f);
        EXPECT_EQ(f.runner.runtime.variables.strategy_arrays[size_t(c.array)][size_t(c.cell)], c.value);
    }
}

// ---- files ----

class ActionFiles : public ::testing::Test {
protected:
    // The folder "c" under the temporary root plays drive c:, and "out" has to exist because
    // writing does not create folders. The runner starts without drives, so file statements need
    // this pointer.
    void SetUp() override {
        ASSERT_TRUE(QDir(root.path()).mkpath("c/out"));
        f.runner.drives = &drives;
    }
    QString host(const char* name) const { return root.filePath(QStringLiteral("c/out/") + QLatin1String(name)); }
    // The marker text keeps a file that is absent from passing for an empty one.
    QByteArray bytes(const char* name) const {
        QFile file(host(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir root;
    // Declared after root, whose path it needs, and before f, whose runner points to it: members
    // are destroyed in reverse order, so the runner goes first.
    DriveMapper drives{root.path()};
    RunnerFixture f;
};

TEST_F(ActionFiles, TextFileTwiceHoldsTheSecondItemFileTwiceBoth) {
    // 245 replaces the file, leaving the bare 3.5, while 127 appends each item in quotes with a
    // CRLF. "OUT" and "out" lead to the same folder, so both items end up in one file.
    f.run_once(program_of({"Va = 3.5", "S1$ = \"two\"", "@245one/c:\\out\\t.txt", "@245&Va/c:\\out\\t.txt",
                           "@127one/c:\\OUT\\i.txt", "@127&S1$/c:\\out\\i.txt"}));
    expect_normal(f);
    EXPECT_EQ(bytes("t.txt"), QByteArray("3.5"));
    EXPECT_EQ(bytes("i.txt"), QByteArray("\"one\"\r\n\"two\"\r\n"));
}

// A named pipe where statement 127 appends: the statement goes on without a word, as with any
// file it cannot write, and neither waits on the pipe nor puts a file in its place.
TEST_F(ActionFiles, APipeInAnItemFilesPlaceNeitherHangsNorIsReplaced) {
    ASSERT_TRUE(make_fifo(host("i.txt")));
    EXPECT_TRUE(returns_without_waiting(host("i.txt"), [&] { f.run_once(program_of({"@127one/c:\\out\\i.txt", "Va = 1"})); }));
    expect_normal(f);
    EXPECT_EQ(f.var('a'), 1);
    struct stat info {};
    // lstat describes the entry itself without opening it, so this check cannot block on the pipe
    // and would notice a link put in its place.
    ASSERT_EQ(::lstat(QFile::encodeName(host("i.txt")).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(ActionFiles, TextValues) {
    struct Case {
        const char* what;
        Lines program;
        const char* text;  // nullptr: the run fails
        RunFault fault = RunFault::General;
    };
    // "&" picks a variable. A four-character "&S3$" uses its digit, and any other length means
    // S10$, so "&S12$" gives "ten". In "&p#" the "&" stays part of the name, which is therefore
    // undeclared and reads as 0.
    const Case cases[] = {
        {"a literal", {"@245價格/c:\\out\\v.txt"}, "價格"},
        {"a numeric variable", {"Vb = 100", "@245&Vb/c:\\out\\v.txt"}, "100"},
        {"a string variable", {"S3$ = \"abc\"", "@245&S3$/c:\\out\\v.txt"}, "abc"},
        {"another length is S10$", {"S10$ = \"ten\"", "@245&S12$/c:\\out\\v.txt"}, "ten"},
        {"a named variable", {"#p = 0.25", "@245p#/c:\\out\\v.txt"}, "0.25"},
        {"an undeclared named variable", {"@245q#/c:\\out\\v.txt"}, "0"},
        {"a picked name keeps its \"&\"", {"#p = 0.25", "@245&p#/c:\\out\\v.txt"}, "0"},
        {"string variable 0", {"@245&S0$/c:\\out\\v.txt"}, nullptr, RunFault::Subscript},
        {"a numeric slot beyond 30", {"@245&V\u0080/c:\\out\\v.txt"}, nullptr, RunFault::Subscript},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture g;
        g.runner.drives = &drives;
        // Removes the file of the case before, so that the check for its absence speaks for this
        // case alone.
        QFile::remove(host("v.txt"));
        g.run_once(program_of(c.program));
        if (!c.text) {
            expect_failure(g, c.fault);
            EXPECT_FALSE(QFile::exists(host("v.txt")));
            continue;
        }
        expect_normal(g);
        // The file holds Big5 bytes, so the text of a new case must be one that Big5 can encode.
        EXPECT_EQ(bytes("v.txt"), *CodePage::big5().encode(u(c.text)));
    }
}

TEST_F(ActionFiles, DeleteFile) {
    QFile file(host("gone.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Deleting a file that is not there is no error: Va is set after both lines.
    f.run_once(program_of({"@129c:\\out\\gone.txt", "@129c:\\out\\never.txt", "Va = 1"}));
    expect_normal(f);
    EXPECT_EQ(f.var('a'), 1);
    EXPECT_FALSE(QFile::exists(host("gone.txt")));
}

TEST_F(ActionFiles, APathLeavingItsDrive) {
    struct Case {
        const char* token;
        bool fails;  // 127 fails silently
    };
    const Case cases[] = {
        {"@245x/c:\\..\\..\\escaped.txt", true},
        {"@129c:\\..\\..\\escaped.txt", true},
        {"@127x/c:\\..\\..\\escaped.txt", false},
        {"@245x/out.txt", true},
        {"@127x/out.txt", false},
    };
    // From the drive folder "c", two steps up lead past the root to its parent, which is where
    // "c:\..\..\escaped.txt" would land if it were followed. A path without a drive letter is
    // refused as well.
    QFile outside(QDir(root.path()).filePath("../escaped.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        RunnerFixture g;
        g.runner.drives = &drives;
        g.run_once(program_of({c.token, "Va = 1"}));
        if (c.fails) {
            expect_failure(g, RunFault::InvalidArgument);
        } else {
            expect_normal(g);
            EXPECT_EQ(g.var('a'), 1);
        }
        EXPECT_FALSE(outside.exists());
    }
}

// This fixture gets no drives on purpose. 127 passes over the missing drive quietly, so Va is set,
// and then 245 ends the run.
TEST_F(ActionFiles, WithoutDrivesNothingIsWritten) {
    RunnerFixture g;
    g.run_once(program_of({"@127x/c:\\out\\i.txt", "Va = 1", "@245x/c:\\out\\t.txt"}));
    expect_failure(g, RunFault::InvalidArgument);
    EXPECT_EQ(g.var('a'), 1);
    EXPECT_FALSE(QFile::exists(host("i.txt")));
    EXPECT_FALSE(QFile::exists(host("t.txt")));
}

TEST_F(ActionFiles, ATextFileThatCannotBeWrittenFailsAndKeepsTheOldOne) {
    // A folder where the file would go cannot be replaced by it.
    ASSERT_TRUE(QDir(root.path()).mkpath("c/out/busy.txt"));
    // The write must fail without removing what stands in its way, so the folder is still expected
    // afterwards.
    f.run_once(program_of({"@245x/c:\\out\\busy.txt"}));
    expect_failure(f, RunFault::InvalidArgument);
    EXPECT_TRUE(QFileInfo(host("busy.txt")).isDir());

    // So does a folder that is not there.
    RunnerFixture g;
    g.runner.drives = &drives;
    g.run_once(program_of({"@245x/c:\\missing\\t.txt"}));
    expect_failure(g, RunFault::InvalidArgument);
}

// ---- the array load ----

TEST(ArrayLoad, ALineWithoutItsSubCodeFailsTheRun) {
    RunnerFixture f;
    // The token ends at its letter, so where the number of the sub-code belongs there is only
    // empty text, which is no number.
    f.run_once(program_of({"@190xA"}));
    expect_failure(f, RunFault::TypeMismatch);
}

}  // namespace
}  // namespace kavo::testing
