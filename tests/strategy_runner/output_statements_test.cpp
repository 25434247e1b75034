/*
 * Runs short statement programs through RunnerFixture and checks what the output statements leave
 * behind. Results land in three places: rows and per-bar counts in the runtime, bytes in files on
 * the fixture's drives, and orders, messages and shared values collected by the host. Most tests
 * make a fresh run over a few bars and then call run_again, which passes over the newest bar once
 * more, to tell what is repeated from what is held to once a bar. The clock, the drives and the
 * switches have to be set before the run, since the expected texts and paths depend on them.
 * Failure tests put an assignment after the bad statement, and a variable still at 0 shows that
 * the run stopped there.
 */
#include "runner_fixture.h"

#include "support/file_size_limit.h"

#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kavo::testing {
namespace {

// Monday 2 March 2026 is the fixture's first day, 1150302.
const QDateTime kMorning(QDate(2026, 3, 2), QTime(9, 5, 7));

// ---- 258 Debug ----

TEST(DebugRows, ItemsPickedFromTheVariableList) {
    // The item is what follows the slash in the 258 statement; the row is the label, an arrow and
    // the item's value, as the runtime keeps it.
    struct Case {
        const char* item;
        const char* row;
    };
    // A known name after & is replaced by its value, and an unset number such as Vz gives 0. The
    // character after the digits need not be a dollar sign: &S1x reads S1$ and &S123 reads S10$.
    // Names that pick no variable here, such as &q, &S0$ and &V1, stay as written, with no
    // failure.
    const Case cases[] = {
        {"&Va", "價 => 2.5"},      {"&Vz", "價 => 0"},         {"&S1$", "價 => BUY"},
        {"&S10$", "價 => ten"},    {"&S123", "價 => ten"},    {"&S1x", "價 => BUY"},       {"&p", "價 => 0.25"},
        {"&q", "價 => &q"},        {"&S0$", "價 => &S0$"},      {"&V1", "價 => &V1"},
        {"plain", "價 => plain"},  {"", "價 => "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        RunnerFixture f;
        // The assignments stand before the 258 statement because the row takes the values as they
        // are when that statement is reached in the same pass.
        f.run_once(program_of({"Va = 2.5", "S1$ = \"BUY\"", "S10$ = \"ten\"", "#p = 0.25", std::string("@258價/") + c.item}));
        expect_normal(f);
        EXPECT_EQ(texts(f.runner.runtime.debug_rows.rows(1)), std::vector<std::string>{c.row});
    }
}

// The loop asks for 25 rows on a bar, and those for 21 to 25 are dropped without failing the run.
// On bar 2 the extra row comes after the loop has filled the twenty, so n => 20 is still the last
// one there as well.
TEST(DebugRows, TwentyRowsABarEachPassStartingEmpty) {
    RunnerFixture f;
    run_fresh_over(f, {"For:a:1/25/1", "@258n/&Va", "Next", "If Vx = 2 Then", "@258two/x", "EndIf"}, 3);
    expect_normal(f);
    for (int bar = 1; bar <= 3; ++bar) {
        SCOPED_TRACE(bar);
        const QStringList& rows = f.runner.runtime.debug_rows.rows(bar);
        ASSERT_EQ(rows.size(), 20);
        EXPECT_EQ(rows.front(), u("n => 1"));
        EXPECT_EQ(rows.back(), u("n => 20"));
    }
    // A rerun of the newest bar starts it empty again; the earlier bars keep theirs.
    f.run_again();
    f.run_again();
    expect_normal(f);
    EXPECT_EQ(f.runner.runtime.debug_rows.count(3), 20);
    EXPECT_EQ(f.runner.runtime.debug_rows.count(2), 20);
}

// Turns the debug file on with a fixed clock, so that the time in front of a row can be compared
// exactly. The file name holds the instance number 2 and 1150302, the date written with the year
// counted from 1911: 2026 - 1911 = 115.
class DebugFile : public ::testing::Test {
protected:
    void SetUp() override {
        f.use_drives();
        f.runner.debug_file = true;
        f.runner.instance_no = u("2");
        f.runner.clock = [] { return kMorning; };
        file = f.host_path(u("c:\\mirvap\\Debug_Info2_1150302.txt"));
    }
    RunnerFixture f;
    QString file;
};

// Three bars are run, yet the file gets rows of bar 3 alone, and just the twenty that the bar
// keeps out of 25. A rerun appends its twenty rows to the file instead of replacing what is there,
// so the same block stands twice.
TEST_F(DebugFile, TheLastBarsRowsAtEveryPass) {
    run_fresh_over(f, {"Va = Vx", "For:b:1/25/1", "@258bar/&Va", "Next"}, 3);
    expect_normal(f);
    QByteArray twenty;
    for (int k = 0; k < 20; ++k) twenty += "\"09:05:07  bar => 3\"\r\n";
    EXPECT_EQ(file_bytes(file), twenty);
    f.run_again();
    EXPECT_EQ(file_bytes(file), twenty + twenty);
}

TEST_F(DebugFile, OffWritesNothing) {
    f.runner.debug_file = false;
    run_fresh_over(f, {"@258a/b"}, 2);
    expect_normal(f);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(DebugFile, OneThatCannotBeWrittenFailsTheRunAndLeavesNoFile) {
    // A folder in the file's place.
    ASSERT_TRUE(QDir().mkpath(file));
    // The assignment after the 258 statement must not be reached: a file that cannot be opened
    // ends the program, and the folder in its place is neither removed nor replaced.
    run_fresh_over(f, {"@258a/b", "Va = 1"}, 1);
    expect_failure(f, RunFault::InvalidArgument);
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_EQ(f.var('a'), 0);

    // A row the code page cannot hold.
    RunnerFixture g;
    // A second fixture has its own drives, so the folder made above does not stand in the way and
    // the failure can come from the row's text alone.
    g.use_drives();
    g.runner.debug_file = true;
    g.runner.instance_no = u("2");
    g.runner.clock = [] { return kMorning; };
    run_fresh_over(g, {"@258a/\U0001F600"}, 1);
    expect_failure(g, RunFault::InvalidArgument);
    EXPECT_FALSE(QFile::exists(g.host_path(u("c:\\mirvap\\Debug_Info2_1150302.txt"))));
}

// A full disk: the run fails, and the file keeps no part of the row to join the next one.
TEST_F(DebugFile, AFullDiskFailsTheRunAndLeavesTheFileAsItWas) {
    run_fresh_over(f, {"@258bar/&Vx"}, 1);
    expect_normal(f);
    const QByteArray before = file_bytes(file);
    ASSERT_EQ(before, QByteArray("\"09:05:07  bar => 1\"\r\n"));
    // The row in the file is 22 bytes long: two quotes, the 8-character time, two blanks, the 8
    // characters of bar => 1 and the line end. The rerun needs 22 more, so room for 0, 1, 10 or 21
    // bytes is too little each time, with the last case one byte short.
    for (const rlim_t room : {rlim_t(0), rlim_t(1), rlim_t(10), rlim_t(before.size() - 1)}) {
        SCOPED_TRACE(room);
        // Failures noted by the pass before are cleared, so that the check below speaks for this
        // run alone.
        f.host.failures.clear();
        {
            // The limit is on the size of the whole file, so the bytes already there are added to
            // the room. It holds for this block only; the comparison and the later runs are made
            // without it.
            FileSizeLimit full(rlim_t(before.size()) + room);
            ASSERT_TRUE(full.active());
            f.run_again();
        }
        expect_failure(f, RunFault::InvalidArgument);
        EXPECT_EQ(file_bytes(file), before);
    }
    f.host.failures.clear();
    // With room again, the new row must follow the old one directly. Any part left behind by the
    // failed writes would show up between the two.
    f.run_again();
    expect_normal(f);
    EXPECT_EQ(file_bytes(file), before + before);
}

// The runtime keeps the text untouched, while the file's copy has double quotes turned into single
// ones and the line end into one blank. Without that, the quoted record would end early or run
// over two lines.
TEST_F(DebugFile, ARowOfQuotesAndLineEndsStaysOneRecord) {
    f.load(program_of({"@258a/&S1$"}));
    f.runner.runtime.variables.text[0] = u("say \"hi\"\r\nbye");
    f.view(1, 1);
    f.flags.fresh_run = false;  // keeps S1$ as set
    f.runner.run(f.host.hosts());
    expect_normal(f);
    EXPECT_EQ(f.runner.runtime.debug_rows.rows(1).front(), u("a => say \"hi\"\r\nbye"));
    EXPECT_EQ(file_bytes(file), QByteArray("\"09:05:07  a => say 'hi' bye\"\r\n"));
}

// ---- 259 command files ----

class CommandFile : public ::testing::Test {
protected:
    void SetUp() override {
        f.use_drives();
        // The clock reads the member at each call, so a test can set another time after SetUp and
        // the fixture still sees it.
        f.runner.clock = [this] { return now; };
        cmd = f.host_path(u("c:\\cmd.txt"));
    }
    RunnerFixture f;
    QDateTime now = kMorning;
    QString cmd;
};

TEST_F(CommandFile, PatternBytes) {
    // The pattern stands between @259 and the z that introduces the path. The fault is looked at
    // only where no bytes are expected.
    struct Case {
        const char* pattern;
        const char* bytes;  // nullptr: the run fails
        RunFault fault = RunFault::General;
    };
    // A field in brackets is replaced by a date part, a variable or a line end, and the □ by a
    // blank. So the first pattern gives the date, 2 from Va and BUY, parted by blanks. In the
    // fifth, -1.50 is -1.5 followed directly by the 0 of the unset Vq. [Enter works even without
    // its closing bracket.
    const Case cases[] = {
        {"[yyyy]/[mm]/[dd]□[Va]□[S1$][Enter]", "2020/12/13 2 BUY\r\n"},
        {"[hh:nn:ss]", "14:03:09"},
        {"[yy][m][d]", "201213"},
        {"買[S12]□[S]", "買ten ten"},
        {"[Vb][Vq]", "-1.50"},
        {"[V1]", "V1"},  // no variable: a date pattern of no date letters
        {"no_fields", "no_fields"},
        {"[Enter", "\r\n"},
        {"[S0$]", nullptr, RunFault::Subscript},
    };
    now = QDateTime(QDate(2020, 12, 13), QTime(14, 3, 9));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        QFile::remove(cmd);
        RunnerFixture g;
        g.use_drives();
        g.runner.clock = [this] { return now; };
        g.run_once(program_of({"Va = 2", "Vb = -1.5", "S1$ = \"BUY\"", "S10$ = \"ten\"", std::string("@259") + c.pattern + "zc:\\cmd.txt"}));
        const QString out = g.host_path(u("c:\\cmd.txt"));
        if (!c.bytes) {
            // A field that fails must do so before the file is made, so nothing may exist at the
            // path afterwards.
            expect_failure(g, c.fault);
            EXPECT_FALSE(QFile::exists(out));
            continue;
        }
        expect_normal(g);
        // The same command goes out twice: to the file as Big5 bytes and to the host as text,
        // which is why the two are compared in different forms.
        EXPECT_EQ(file_bytes(out), big5(c.bytes));
        ASSERT_EQ(g.host.orders.size(), 1u);
        EXPECT_EQ(g.host.orders[0], u(c.bytes));
    }
}

// The trailing 單 limits the statement to once a bar and is not part of the path, as the check for
// a file of that name shows. The first two of the three bars write nothing and leave their counts
// at 0.
TEST_F(CommandFile, OnceABarOnTheLastBarOnly) {
    run_fresh_over(f, {"@259[Vx]zc:\\cmd.txt單"}, 3);
    expect_normal(f);
    EXPECT_EQ(file_bytes(cmd), QByteArray("3"));
    EXPECT_EQ(f.host.orders.size(), 1u);
    EXPECT_EQ(f.runner.runtime.bar_output_counts.command_files[2], 0);
    EXPECT_EQ(f.runner.runtime.bar_output_counts.command_files[3], 1);
    EXPECT_FALSE(QFile::exists(f.host_path(u("c:\\cmd.txt單"))));

    // The file is removed first, so that a rerun that wrote it again would be noticed even though
    // its content would be the same.
    QFile::remove(cmd);
    f.run_again();
    f.run_again();
    EXPECT_FALSE(QFile::exists(cmd));
    EXPECT_EQ(f.host.orders.size(), 1u);

    // Counts are kept by bar. Bar 4 has none yet when it arrives as a new bar, so the statement
    // writes again there.
    f.view(1, 4);
    f.flags.new_bar_pending = true;
    f.run_again();
    expect_normal(f);
    EXPECT_EQ(file_bytes(cmd), QByteArray("4"));
    EXPECT_EQ(f.host.orders.size(), 2u);
}

// The statements here have no 單, so the limit comes from command_files_per_bar, which is a text:
// 2.5 allows two files and 0 allows none. Statements past the limit are skipped and the run stays
// normal.
TEST_F(CommandFile, UnlimitedUpToKords) {
    struct Case {
        const char* kords;
        int written;
    };
    for (const Case& c : {Case{"2", 2}, Case{"1", 1}, Case{"0", 0}, Case{"2.5", 2}}) {
        SCOPED_TRACE(c.kords);
        RunnerFixture g;
        g.use_drives();
        g.runner.command_files_per_bar = u(c.kords);
        run_fresh_over(g, {"@259firstzc:\\a.txt", "@259secondzc:\\b.txt", "@259thirdzc:\\c.txt"}, 2);
        expect_normal(g);
        EXPECT_EQ(int(g.host.orders.size()), c.written);
        EXPECT_EQ(g.runner.runtime.bar_output_counts.command_files[2], c.written);
        // A rerun goes on with the bar's count instead of starting at zero, so the limit covers
        // the passes over one bar together.
        g.run_again();
        EXPECT_EQ(int(g.host.orders.size()), c.written);
    }
    // A once-a-bar file after an unlimited one on the same bar writes nothing.
    run_fresh_over(f, {"@259firstzc:\\a.txt", "@259secondzc:\\cmd.txt單"}, 1);
    expect_normal(f);
    EXPECT_EQ(f.host.orders.size(), 1u);
    EXPECT_FALSE(QFile::exists(cmd));
}

TEST_F(CommandFile, BadStatementsAndFiles) {
    struct Case {
        const char* what;
        const char* token;
        const char* kords;
        RunFault fault;
    };
    // Each case breaks one thing and expects the fault that belongs to it: a limit that is no
    // number is a type mismatch, while a bad path or text is an invalid argument. In none of them
    // may an order reach the host or the next statement run.
    const Case cases[] = {
        {"no z before the path", "@259[Va]c:\\cmd.txt", "2", RunFault::InvalidArgument},
        {"kords that is no number", "@259xzc:\\cmd.txt", "two", RunFault::TypeMismatch},
        {"a path off the drives", "@259xzcmd.txt", "2", RunFault::InvalidArgument},
        {"a folder that is not there", "@259xzc:\\none\\cmd.txt", "2", RunFault::InvalidArgument},
        {"a text the code page cannot hold", "@259\U0001F600zc:\\cmd.txt", "2", RunFault::InvalidArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture g;
        g.use_drives();
        g.runner.command_files_per_bar = u(c.kords);
        g.run_once(program_of({c.token, "Va = 1"}));
        expect_failure(g, c.fault);
        EXPECT_EQ(g.var('a'), 0);
        EXPECT_TRUE(g.host.orders.empty());
    }
    // A folder in the file's place stays.
    ASSERT_TRUE(QDir().mkpath(cmd));
    f.run_once(program_of({"@259xzc:\\cmd.txt"}));
    expect_failure(f, RunFault::InvalidArgument);
    EXPECT_TRUE(QFileInfo(cmd).isDir());
}

// The old content is longer than the new five bytes, so any of it left behind would show at the
// end of the file. In the log the command's line end becomes a blank, which keeps the record on
// one line.
TEST_F(CommandFile, ReplacesTheFileAndLogsWhenLoggingIsOn) {
    QFile old(cmd);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("a much longer old command");
    old.close();
    f.runner.command_file_log = true;
    f.run_once(program_of({"@259B□1[Enter]zc:\\cmd.txt"}));
    expect_normal(f);
    EXPECT_EQ(file_bytes(cmd), QByteArray("B 1\r\n"));
    // The log keeps one record a command.
    EXPECT_EQ(file_bytes(f.host_path(u("c:\\mirvap\\test_1150302.txt"))), QByteArray("\"2026/03/02 09:05:07 --> B 1 \"\r\n"));
}

TEST_F(CommandFile, AFullDiskLeavesTheLogAsItWas) {
    f.runner.command_file_log = true;
    const QString log = f.host_path(u("c:\\mirvap\\test_1150302.txt"));
    f.run_once(program_of({"@259B□1[Enter]zc:\\cmd.txt"}));
    expect_normal(f);
    const QByteArray before = file_bytes(log);
    ASSERT_EQ(before, QByteArray("\"2026/03/02 09:05:07 --> B 1 \"\r\n"));
    // One log record is 32 bytes, and a second one of the same length is needed. The room tried is
    // 0, 1, 16 and 31 bytes, so the append falls short in each case.
    for (const rlim_t room : {rlim_t(0), rlim_t(1), rlim_t(before.size() / 2), rlim_t(before.size() - 1)}) {
        SCOPED_TRACE(room);
        RunnerFixture g;
        g.use_drives();
        g.runner.clock = [this] { return now; };
        g.runner.command_file_log = true;
        const QString g_log = g.host_path(u("c:\\mirvap\\test_1150302.txt"));
        // The log is seeded by hand instead of by a first run, so that the run below is this
        // fixture's first and its command is not held back by an earlier count.
        QFile seed(g_log);
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        ASSERT_EQ(seed.write(before), before.size());
        seed.close();
        {
            // The command file itself (5 bytes) still fits.
            FileSizeLimit full(rlim_t(before.size()) + room);
            ASSERT_TRUE(full.active());
            g.run_once(program_of({"@259B□1[Enter]zc:\\cmd.txt"}));
        }
        expect_failure(g, RunFault::InvalidArgument);
        EXPECT_EQ(file_bytes(g_log), before);
    }
}

// ---- 265 information rows ----

TEST(InformationRows, Entries) {
    // The payload is two numbers that choose the slot, then label, x, text, colour and a last
    // field that is 1 for a row of the last bar only.
    struct Case {
        const char* payload;
        int slot;
        const char* label;
        const char* x;
        const char* text;
        const char* colour;
    };
    // The slot is four times the first number plus the second: 3/3 gives 15 and 2/2 gives 10. x
    // and text may name a variable, so Vb comes out as 300 and p# as 0.25. U@U marks literal text,
    // and the 25 characters of the long one are cut to 20. The colour is kept as written, even
    // when it is no number.
    const Case cases[] = {
        {"0/1/MA/Vb/U@Uhello/255/0", 1, "MA", "300", "hello", "255"},
        {"3/3/量/1200/Va/65280/0", 15, "量", "1200", "2.5", "65280"},
        {"1/0/p/p#/p#/x/0", 4, "p", "0.25", "0.25", "x"},
        {"2/2/s/0/S1$/1/0", 10, "s", "0", "BUY", "1"},
        {"2/2/s/0/S10$/1/0", 10, "s", "0", "ten", "1"},
        {"0/0/t/0/U@U0123456789012345678901234/0/1", 0, "t", "0", "01234567890123456789", "0"},
        {"0/0/t/0/as_written/0", 0, "t", "0", "as_written", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        RunnerFixture f;
        f.run_once(program_of({"Va = 2.5", "Vb = 300", "#p = 0.25", "S1$ = \"BUY\"", "S10$ = \"ten\"", std::string("@265") + c.payload}));
        expect_normal(f);
        const ProgramRowSlot& slot = f.runner.runtime.program_rows.slot(c.slot);
        ASSERT_EQ(slot.count(), 1);
        EXPECT_EQ(slot.label, u(c.label));
        EXPECT_EQ(slot.entries[0].x, u(c.x));
        EXPECT_EQ(slot.entries[0].text, u(c.text));
        EXPECT_EQ(slot.entries[0].colour, u(c.colour));
    }
}

TEST(InformationRows, BadInputEndsTheRun) {
    struct Case {
        const char* payload;
        RunFault fault;
    };
    // By the same sum 4/0 would be slot 16 and 0/22 slot 22, past the 15 that 3/3 reaches. A
    // number that cannot be read is a type mismatch, and a name that picks no variable is a
    // subscript fault.
    const Case cases[] = {
        {"0/22/a/0/x/0", RunFault::Subscript},   {"4/0/a/0/x/0", RunFault::Subscript},
        {"0/-1/a/0/x/0", RunFault::Subscript},   {"x/0/a/0/x/0", RunFault::TypeMismatch},
        {"0/0/a/far/x/0", RunFault::TypeMismatch}, {"0/0/a/0/S0$/0", RunFault::Subscript},
        {"0/0/a/V/x/0", RunFault::Subscript},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        RunnerFixture f;
        f.run_once(program_of({std::string("@265") + c.payload, "Va = 1"}));
        expect_failure(f, c.fault);
        EXPECT_EQ(f.var('a'), 0);
    }
    // A 1501st entry of one slot in one run.
    RunnerFixture f;
    f.run_once(program_of({"For:a:1/1501/1", "@2650/0/n/0/Va/0", "Next"}));
    expect_failure(f, RunFault::Subscript);
    EXPECT_EQ(f.runner.runtime.program_rows.slot(0).count(), 1500);
}

TEST(InformationRows, OneEntryAPassCountsFreshEveryRun) {
    RunnerFixture f;
    run_fresh_over(f, {"@2650/2/every/100/Vx/255/0", "@2651/0/last/100/Vx/255/1"}, 3);
    expect_normal(f);
    const ProgramRowTable& rows = f.runner.runtime.program_rows;
    // Entries are lined up from the newest bar backwards. With three entries and last bar 3, bar 1
    // finds the first one, while bars 0 and 4 fall outside and get a null pointer.
    ASSERT_EQ(rows.slot(2).count(), 3);
    EXPECT_EQ(rows.entry_at(2, 1, 3)->text, u("1"));
    EXPECT_EQ(rows.entry_at(2, 3, 3)->text, u("3"));
    EXPECT_EQ(rows.entry_at(2, 0, 3), nullptr);
    EXPECT_EQ(rows.entry_at(2, 4, 3), nullptr);
    // Only the last bar shows the last-bar row.
    ASSERT_EQ(rows.slot(4).count(), 1);
    EXPECT_EQ(rows.entry_at(4, 3, 3)->text, u("3"));
    EXPECT_EQ(rows.entry_at(4, 2, 3), nullptr);

    // A rerun of the newest bar leaves one entry: an earlier bar finds none.
    f.run_again();
    expect_normal(f);
    ASSERT_EQ(rows.slot(2).count(), 1);
    EXPECT_EQ(rows.last_entry(2)->text, u("3"));
    EXPECT_EQ(rows.entry_at(2, 2, 3), nullptr);
    EXPECT_EQ(rows.slot(2).label, u("every"));
}

// ---- 267 SMS ----

TEST(StatementSms, SentOnlyWhenEveryConditionHolds) {
    // The defaults describe a message that is sent; a case overrides just what it wants to break.
    struct Case {
        const char* what;
        bool online = true;
        bool running = true;
        QDate today = QDate(2026, 3, 2);
        int last_bar = 1;
        const char* mode = "不限";
        bool sent = true;
    };
    // The day is compared by month and day alone: 2 March 2025 still sends for a bar of 2 March
    // 2026, while 3 March does not. A mode other than 單次 and 不限 sends nothing.
    const Case cases[] = {
        {"all hold"},
        {"once a bar", true, true, QDate(2026, 3, 2), 1, "單次"},
        {"offline", false, true, QDate(2026, 3, 2), 1, "不限", false},
        {"switched off", true, false, QDate(2026, 3, 2), 1, "不限", false},
        {"another day", true, true, QDate(2026, 3, 3), 1, "不限", false},
        {"the same day of another year", true, true, QDate(2025, 3, 2), 1, "不限", true},
        {"another mode", true, true, QDate(2026, 3, 2), 1, "always", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture f;
        f.host.is_online = c.online;
        f.runner.strategy_running = c.running;
        const QDateTime now(c.today, QTime(13, 1, 2));
        f.runner.clock = [now] { return now; };
        f.run_once(program_of({std::string("@2670912345678/hello/") + c.mode}));
        expect_normal(f);
        // A condition that does not hold is no failure: the run stays normal, and the bar's count
        // stays at 0 as if the statement had not been there.
        if (!c.sent) {
            EXPECT_TRUE(f.host.sms.empty());
            EXPECT_EQ(f.runner.runtime.bar_output_counts.sms[1], 0);
            continue;
        }
        ASSERT_EQ(f.host.sms.size(), 1u);
        EXPECT_EQ(f.host.sms[0].first, u("0912345678"));
        EXPECT_EQ(f.host.sms[0].second, u("13:01:02 test：hello"));
        EXPECT_EQ(f.runner.runtime.bar_output_counts.sms[1], 1);
    }
}

// Both messages go out on the last of three bars, which makes two. The two reruns add one each for
// the 不限 statement, so bar 3 ends at a count of 4 while bar 2 stays at 0.
TEST(StatementSms, LastBarRerunsAndStringVariables) {
    RunnerFixture f;
    f.runner.strategy_running = true;
    f.runner.clock = [] { return kMorning; };
    f.host.caption = u("策略A");
    run_fresh_over(f, {"S2$ = \"buy\"", "S10$ = \"ten\"", "@267m1/S2$/單次", "@267m2/S10$/不限"}, 3);
    expect_normal(f);
    ASSERT_EQ(f.host.sms.size(), 2u);
    EXPECT_EQ(f.host.sms[0].second, u("09:05:07 策略A：buy"));
    EXPECT_EQ(f.host.sms[1].second, u("09:05:07 策略A：ten"));
    // Every rerun sends the unlimited one again, never the once-a-bar one.
    f.run_again();
    f.run_again();
    ASSERT_EQ(f.host.sms.size(), 4u);
    EXPECT_EQ(f.host.sms[3].first, u("m2"));
    EXPECT_EQ(f.runner.runtime.bar_output_counts.sms[3], 4);
    EXPECT_EQ(f.runner.runtime.bar_output_counts.sms[2], 0);
}

// A failed request leaves a note with the host's error text, and the program goes on to its next
// statement. The count stays at 0, unlike after a message that went out.
TEST(StatementSms, ARequestThatCannotBeMadeIsNotedNotCounted) {
    RunnerFixture f;
    f.runner.strategy_running = true;
    f.runner.clock = [] { return kMorning; };
    f.host.sms_result = fail(u("no gateway"));
    f.run_once(program_of({"@267m/hi/單次", "Va = 1"}));
    expect_normal(f);
    EXPECT_EQ(f.var('a'), 1);
    EXPECT_EQ(f.runner.runtime.bar_output_counts.sms[1], 0);
    ASSERT_EQ(f.host.debug_notes.size(), 1u);
    EXPECT_EQ(f.host.debug_notes[0], u("no gateway"));
    // A bad string variable is the program's fault.
    RunnerFixture g;
    g.runner.strategy_running = true;
    g.runner.clock = [] { return kMorning; };
    g.run_once(program_of({"@267m/S0$/不限"}));
    expect_failure(g, RunFault::Subscript);
}

// ---- 268 and 281 ----

TEST(SharedValue, StoredAtEveryPassAsItsShortestText) {
    // Unlike orders and messages, the value is stored on earlier bars too: 1 * 2.5 gives 2.5 and 2
    // * 2.5 gives 5, with no trailing zeros. A rerun stores once more. The 268 statement lets the
    // program go on.
    RunnerFixture f;
    run_fresh_over(f, {"@268anything", "@281共用 = Vx * 2.5", "Va = 1"}, 2);
    expect_normal(f);
    EXPECT_EQ(f.var('a'), 1);
    const std::vector<std::pair<QString, QString>> stored{{u("共用"), u("2.5")}, {u("共用"), u("5")}};
    EXPECT_EQ(f.host.shared, stored);
    f.run_again();
    EXPECT_EQ(f.host.shared.size(), 3u);

    // Here a failure reported by the host does end the program, so the assignment after it is not
    // reached.
    RunnerFixture g;
    g.host.shared_result = fail(u("the data base is locked"));
    g.run_once(program_of({"@281k = 1", "Va = 1"}));
    expect_failure(g, RunFault::InvalidArgument);
    EXPECT_EQ(g.var('a'), 0);
}

}  // namespace
}  // namespace kavo::testing
