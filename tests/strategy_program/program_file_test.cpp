/*
 * Writes strategy programs to files, reads them back with the main window's reader and the
 * back-test reader, and checks what each leaves in the program. Most tests write a valid file,
 * some then damage its lines or bytes, and the read goes into a program that already holds other
 * contents, so that anything left over or changed too early shows up. Both readers must be all or
 * nothing: a refused file leaves the caller's program as it was. They differ in what they need and
 * set: title, author, window and the count for a file without lines concern them differently.
 */
#include "strategy/program/program_file.h"

#include "support/blocking_guard.h"
#include "program_fixture.h"
#include "support/qt_printers.h"
#include "strategy/program/container.h"
#include "support/utf8.h"

#include <QFileInfo>
#include <optional>
#include <string>

namespace kavo {
namespace {

using testing::kGuid;

// Stands in for the main window and keeps what a reader tells it. The caption has no value until a
// title is shown, which sets no call apart from an empty title, and the calls are counted because
// enabling buttons that are already enabled would leave no other trace.
struct RecordingWindow : ProgramWindow {
    void show_program_title(const QString& title) override { caption = title; }
    void enable_message_buttons(bool enabled) override {
        buttons_enabled = enabled;
        ++button_calls;
    }
    std::optional<QString> caption;
    bool buttons_enabled = true;
    int button_calls = 0;
};

// path() gives the name the readers and writers take and put in their messages, host() the one
// Qt's file classes take for the same file. Each test gets a new fixture, but program_ and window_
// keep their contents from one read to the next within a test.
class ProgramReadTest : public testing::ProgramFileTest {
protected:
    // Hands the items straight to the container writer, so a test can store counts and periods
    // that no real program would give. The fixed seed makes the file the same on each run. A
    // failed ASSERT here ends only this helper, and the calling test goes on.
    void write_items(const QString& name, const QStringList& items, const QString& identity = QString(),
                     const QString& title = u("策略一")) {
        QRandomGenerator random(7);
        const Status written = write_container(drives_, path(name), title, items, identity, big5_, random);
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
    }

    // A program the runtime held before the read.
    static StrategyProgram earlier_program() {
        // The title keeps its default, so expect_earlier_program also notices a read that set
        // nothing but the title.
        StrategyProgram program;
        program.program_lines[0] = u("017|100|009|0250|021");
        program.program_lines[1] = u("019");
        program.line_count = 2;
        program.program_period = 5;
        program.author_code = u("AB");
        return program;
    }

    // Compares the whole line array and not just the first line_count entries, so a line written
    // behind the count is noticed as well.
    static void expect_earlier_program(const StrategyProgram& program) {
        const StrategyProgram earlier = earlier_program();
        EXPECT_EQ(program.line_count, earlier.line_count);
        EXPECT_EQ(program.program_lines, earlier.program_lines);
        EXPECT_EQ(program.program_period, earlier.program_period);
        EXPECT_EQ(program.author_code, earlier.author_code);
        EXPECT_EQ(program.program_title, earlier.program_title);
    }

    // The items of a program whose file runs over several body lines.
    static QStringList many_tokens() {
        // The period and thirty lines of a count and three tokens, 1 + 30 * 4 = 121 items.
        QStringList items{u("102")};
        for (int i = 0; i < 30; ++i) items << u("3") << u("017") << u("100") << QStringLiteral("0%1").arg(250 + i);
        return items;
    }

    // A folder needs its own way of removal; a pipe is no folder and goes with QFile::remove like
    // a plain file.
    static void remove_any(const QString& host_path) {
        if (QFileInfo(host_path).isDir()) {
            QDir(host_path).removeRecursively();
        } else {
            QFile::remove(host_path);
        }
    }

    StrategyProgram program_;
    RecordingWindow window_;
};

TEST_F(ProgramReadTest, MainWindowReaderFillsTheProgramFromAWrittenFile) {
    // The third line is a bare 024, which comes back as 024U◎0; a 024 that already carries more,
    // as in the fourth line, comes back unchanged.
    const QList<TokenLine> lines = {u("017|100|009|0250|021"), QString(), u("024"), u("024D★3|0245"),
                                    u("100|008|223^台指期")};
    // The report needs no author: the buttons come on after every read.
    struct Case {
        QString identity;
        bool buttons;
    };
    for (const Case& c : {Case{kGuid, true}, Case{QString(), true}}) {
        QRandomGenerator random(3);
        ASSERT_TRUE(write_program_file(drives_, path(u("main.rda")), u("我的策略"), u("104"), lines, c.identity, big5_,
                                       random)
                        .ok());
        StrategyProgram program = earlier_program();
        RecordingWindow window;
        // Starts switched off, against the default, so that finding the buttons on proves the
        // reader did it.
        window.buttons_enabled = false;
        ASSERT_TRUE(read_program_file(drives_, path(u("main.rda")), big5_, program, window).ok());
        EXPECT_EQ(program.line_count, 5);
        EXPECT_EQ(program.line(1), lines[0]);
        EXPECT_EQ(program.line(2), QString());
        EXPECT_EQ(program.line(3), u("024U◎0"));
        EXPECT_EQ(program.line(4), u("024D★3|0245"));
        EXPECT_EQ(program.line(5), lines[4]);
        // line() counts from 1. Beyond the last line read, the program has to be empty up to its
        // full capacity, or lines of an earlier, longer program would linger.
        for (int i = 6; i <= kMaxProgramLines; ++i) ASSERT_TRUE(program.line(i).isEmpty()) << i;
        // The program keeps the file's number less 100: 104 becomes 4.
        EXPECT_EQ(program.program_period, 4);
        EXPECT_EQ(program.program_title, u("我的策略"));
        // The author is replaced even when the file names none: the earlier AB gives way to an
        // empty text.
        EXPECT_EQ(program.author_code, c.identity);
        EXPECT_EQ(window.caption, u("我的策略"));
        EXPECT_EQ(window.buttons_enabled, c.buttons);
    }
}

TEST_F(ProgramReadTest, ItemsBecomeLinesByTheirCounts) {
    struct Case {
        const char* name;
        QStringList items;
        QStringList lines;
    };
    // The first item is the period; then each line is a count followed by that many tokens. So
    // 102, 1, 017, 0, 1, 020 gives 017, an empty line and 020. A negative count makes an empty
    // line and takes no tokens, so the item after it is the next count. A count of 1.5 with blanks
    // around it is read as 2 and takes both tokens.
    const Case cases[] = {
        {"one token", {u("102"), u("1"), u("017")}, {u("017")}},
        {"empty line in the middle stays", {u("102"), u("1"), u("017"), u("0"), u("1"), u("020")},
         {u("017"), QString(), u("020")}},
        // The count of a last empty line is the last item: the loop stops before it.
        {"last empty line is dropped", {u("102"), u("1"), u("017"), u("0")}, {u("017")}},
        {"only empty lines", {u("102"), u("0"), u("0"), u("0")}, {QString(), QString()}},
        // Shorter than its counts: missing tokens are empty texts.
        {"counts past the end", {u("102"), u("3"), u("100")}, {u("100||")}},
        {"negative count", {u("102"), u("-2"), u("1"), u("017")}, {QString(), u("017")}},
        {"count with blanks and a fraction", {u("102"), u(" 1.5 "), u("100"), u("008")}, {u("100|008")}},
        {"bare chart mark only", {u("102"), u("2"), u("024"), u("024U")}, {u("024U◎0|024U")}},
        {"period alone", {u("102")}, {}},
    };
    for (const Case& c : cases) {
        const Result<QList<TokenLine>> rebuilt = rebuild_program_lines(c.items);
        ASSERT_TRUE(rebuilt.ok()) << c.name;
        EXPECT_EQ(QStringList(*rebuilt), c.lines) << c.name;
    }
}

TEST_F(ProgramReadTest, PeriodTextsBecomeNumbersAndReadBack) {
    struct Case {
        QString text;
        QString number;
        int program_period;
        std::optional<QString> read_back;
    };
    // Day and 300 minutes are both written as 111, so a day program reads back as period 11 with
    // the text 300分線. A text that names no period is written as 0; the file still reads, and the
    // period becomes 0 - 100 = -100.
    const Case cases[] = {
        {u("5分線"), u("102"), 2, u("5分線")},     {u("10分線"), u("103"), 3, u("10分線")},
        {u("15分線"), u("104"), 4, u("15分線")},   {u("20分線"), u("105"), 5, u("20分線")},
        {u("30分線"), u("106"), 6, u("30分線")},   {u("60分線"), u("107"), 7, u("60分線")},
        {u("90分線"), u("108"), 8, u("90分線")},   {u("120分線"), u("109"), 9, u("120分線")},
        {u("150分線"), u("110"), 10, u("150分線")}, {u("300分線"), u("111"), 11, u("300分線")},
        {u("日線"), u("111"), 11, u("300分線")},    {u("週線"), u("112"), 12, u("週線")},
        {u("月線"), u("113"), 13, u("月線")},       {u("2分線"), u("0"), -100, std::nullopt},
        {QString(), u("0"), -100, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(period_file_number_for_text(c.text), c.number) << c.text.toStdString();
        EXPECT_EQ(period_text_for_file_number(c.number), c.read_back) << c.text.toStdString();
        ASSERT_TRUE(write_program_file(drives_, path(u("p.rda")), QString(), c.number, {u("017")}, QString(), big5_).ok());
        StrategyProgram program;
        ASSERT_TRUE(read_program_file(drives_, path(u("p.rda")), big5_, program, window_).ok());
        EXPECT_EQ(program.program_period, c.program_period) << c.text.toStdString();
    }
    // Only a number as it is written names a period.
    for (const char* number : {"0111", " 111", "+112", "113 ", "1.1e2"}) EXPECT_EQ(period_text_for_file_number(u(number)), std::nullopt) << number;
    // The box offers the ten minute periods only, although day, week and month texts are turned
    // into numbers too.
    EXPECT_EQ(period_box_texts(), (QStringList{u("5分線"), u("10分線"), u("15分線"), u("20分線"), u("30分線"), u("60分線"),
                                               u("90分線"), u("120分線"), u("150分線"), u("300分線")}));
}

// Files the readers refuse, a cut one and a pipe or a folder in the file's place among them: the
// program loaded before stays, and the window shows neither a new caption nor other buttons.
TEST_F(ProgramReadTest, FailedReadsChangeNeitherTheProgramNorTheWindow) {
    // 2001 lines of one token each come to 1 + 2001 * 2 = 4003 items, far fewer than the case with
    // too many items below.
    QStringList over_lines{u("102")};
    for (int i = 0; i < 2001; ++i) over_lines << u("1") << u("020");
    // make puts the broken file in place, or nothing at all, just before the readers are tried on
    // it.
    struct Case {
        const char* name;
        std::function<void()> make;
        bool backtest_fails = true;  // the back-test reader needs no title and reads no trailer
    };
    const QString file = u("bad.rda");
    const std::vector<Case> cases = {
        {"missing file", [] {}},
        {"no digit at column 50",
         [&] {
             write_items(file, {u("102"), u("1"), u("017")});
             QStringList body = lines(file);
             body[0][49] = u'?';
             put_lines(file, body);
         }},
        {"no title mark",
         [&] {
             write_items(file, {u("102"), u("1"), u("017")});
             QStringList body = lines(file);
             body[0].replace(u'～', u'~');
             put_lines(file, body);
         },
         false},
        {"count is not a number", [&] { write_items(file, {u("102"), u("1"), u("017"), u("x"), u("020")}); }},
        {"count beyond 16 bits", [&] { write_items(file, {u("102"), u("40000"), u("017"), u("1")}); }},
        {"period is not a number", [&] { write_items(file, {u("abc"), u("1"), u("017")}); }},
        {"no period at all", [&] { write_items(file, {}); }},
        {"2001 lines", [&] { write_items(file, over_lines); }},
        {"more than 25000 items",
         [&] {
             QRandomGenerator random(1);
             put_lines(file, *encode_container(u("策略一"), QStringList(25001, u("0")), QString(), random));
         }},
        // The trailer starts at body position 1: "[" is column 27, "～" leaves it empty.
        {"trailer column out of range",
         [&] {
             write_items(file, {u("102"), u("1"), u("017")}, kGuid);
             QStringList body = lines(file);
             body[1][0] = u'[';
             put_lines(file, body);
         },
         false},
        {"empty trailer",
         [&] {
             write_items(file, {u("102"), u("1"), u("017")}, kGuid);
             QStringList body = lines(file);
             body[1][0] = u'～';
             put_lines(file, body);
         },
         false},
        {"another encoding",
         [&] {
             write_items(file, {u("102"), u("1"), u("223^台指期")});
             const Result<QString> text = big5_.decode(bytes(file));
             // The characters stay the same and only the bytes change, so nothing but the encoding
             // can be the reason for the refusal.
             put(file, text->toUtf8());
         }},
        {"cut at the end of the header",
         [&] {
             write_items(file, {u("102"), u("1"), u("017")}, kGuid);
             put_lines(file, lines(file).mid(0, 1));
         }},
        {"cut at the end of a body line",
         [&] {
             write_items(file, many_tokens(), kGuid);
             const QStringList whole = lines(file);
             // Leaves only whole lines, so no broken line gives the cut away; this needs the many
             // tokens, which spread over several body lines.
             put_lines(file, whole.mid(0, whole.size() - 1));
         }},
        {"cut inside the last line",
         [&] {
             write_items(file, {u("102"), u("1"), u("017")}, kGuid);
             const QByteArray whole = bytes(file);
             // Five bytes are the closing line end and three bytes of text. Losing the line end
             // alone would not do, since such a file still reads.
             put(file, whole.left(whole.size() - 5));
         }},
        {"a named pipe without a writer", [&] { ASSERT_TRUE(make_fifo(host(file))); }},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(host(file))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use one file name. The missing file case needs the name free, and a pipe left
        // behind would keep the folder from being made.
        remove_any(host(file));
        c.make();
        // The program loaded before stays whole, and the window shows it as before.
        StrategyProgram program = earlier_program();
        RecordingWindow window;
        Status read;
        // A plain open of a pipe for reading waits until a writer comes, so a reader that does not
        // check the kind of file first could hang here instead of failing.
        EXPECT_TRUE(returns_without_waiting(host(file), [&] { read = read_program_file(drives_, path(file), big5_, program, window); }));
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.error().startsWith(path(file) + u("："))) << read.error().toStdString();
        // True for the pipe and the folder only: they exist but are no regular files, and the
        // message has to say so.
        if (QFileInfo(host(file)).exists() && !QFileInfo(host(file)).isFile()) {
            EXPECT_TRUE(read.error().contains(u("不是一般檔案"))) << read.error().toStdString();
        }
        expect_earlier_program(program);
        EXPECT_FALSE(window.caption.has_value());
        EXPECT_EQ(window.button_calls, 0);

        // The back-test window keeps everything it had.
        StrategyProgram backtest = earlier_program();
        int backtest_period = 5;
        // For these cases the back-test reader is not tried here; the next test shows it reading a
        // file without the title mark and with a damaged trailer.
        if (!c.backtest_fails) continue;
        Status backtest_read;
        EXPECT_TRUE(returns_without_waiting(host(file), [&] {
            backtest_read = read_backtest_program_file(drives_, path(file), big5_, backtest, backtest_period);
        }));
        EXPECT_FALSE(backtest_read.ok());
        expect_earlier_program(backtest);
        EXPECT_EQ(backtest_period, 5);
    }
}

TEST_F(ProgramReadTest, BacktestReaderNeedsNoTitleNorTrailerAndKeepsItsCountForAnEmptyFile) {
    // Header without "～" and a damaged trailer: the back-test reader reads neither.
    write_items(u("bt.rda"), {u("107"), u("1"), u("017"), u("1"), u("020")}, kGuid);
    // The local list hides the fixture's function of the same name, hence the this->.
    QStringList lines = this->lines(u("bt.rda"));
    lines[0].replace(u'～', u'~');
    lines[1][0] = u'[';
    put_lines(u("bt.rda"), lines);

    StrategyProgram program = earlier_program();
    int backtest_period = 0;
    ASSERT_TRUE(read_backtest_program_file(drives_, path(u("bt.rda")), big5_, program, backtest_period).ok());
    EXPECT_EQ(program.line_count, 2);
    EXPECT_EQ(program.line(1), u("017"));
    EXPECT_EQ(program.line(2), u("020"));
    EXPECT_EQ(program.program_period, 7);
    EXPECT_EQ(backtest_period, 7);
    // This reader leaves the author alone, although the file carries one: AB is still the earlier
    // program's.
    EXPECT_EQ(program.author_code, u("AB"));

    // No line at all: the lines empty, the count stays.
    write_items(u("empty.rda"), {u("108")});
    program = earlier_program();
    ASSERT_TRUE(read_backtest_program_file(drives_, path(u("empty.rda")), big5_, program, backtest_period).ok());
    EXPECT_EQ(program.line_count, 2);
    EXPECT_TRUE(program.line(1).isEmpty());
    EXPECT_EQ(backtest_period, 8);

    // The main window's reader empties its count first.
    program = earlier_program();
    ASSERT_TRUE(read_program_file(drives_, path(u("empty.rda")), big5_, program, window_).ok());
    EXPECT_EQ(program.line_count, 0);
    EXPECT_EQ(window_.caption, u("策略一"));
}

// A program file cut at any line end or inside any line (a full disk, a copy that stopped) is
// refused by both readers, which keep the program they had; the file whole still reads.
TEST_F(ProgramReadTest, AProgramCutAnywhereIsRefusedAndTheOldOneStays) {
    QList<TokenLine> program_lines;
    // Twelve lines of eight tokens, enough to fill more than three file lines, so that cuts fall
    // between body lines too.
    for (int i = 0; i < 12; ++i) program_lines.append(QStringLiteral("017|100|009|0%1|014|101|009|0251").arg(250 + i));
    ASSERT_TRUE(write_program_file(drives_, path(u("cut.rda")), u("截斷"), u("102"), program_lines, kGuid, big5_).ok());
    const QByteArray whole = bytes(u("cut.rda"));
    const QStringList whole_lines = lines(u("cut.rda"));
    ASSERT_GT(whole_lines.size(), 3);

    // Every line end, and every byte inside a line.
    QList<qsizetype> line_ends;
    // Each entry is the size of a file cut right after a line end, hence the + 2 for its two
    // bytes. Searching the bytes works because no Big5 character contains a carriage return or
    // line feed.
    for (qsizetype at = whole.indexOf("\r\n"); at >= 0; at = whole.indexOf("\r\n", at + 1)) line_ends.append(at + 2);
    ASSERT_EQ(line_ends.size(), whole_lines.size());
    // Stops before the size that lacks only the last line end, because from there on the file
    // reads. Size 0, the empty file, is among the refused ones.
    for (qsizetype size = 0; size < whole.size() - 2; ++size) {
        const bool at_line_end = line_ends.contains(size);
        SCOPED_TRACE((at_line_end ? "cut at a line end after byte " : "cut inside a line after byte ") + std::to_string(size));
        put(u("cut.rda"), whole.left(size));

        StrategyProgram program = earlier_program();
        RecordingWindow window;
        const Status read = read_program_file(drives_, path(u("cut.rda")), big5_, program, window);
        ASSERT_FALSE(read.ok());
        // Only a cut between lines has one fixed message. Inside a line the refusal depends on
        // what the cut hits, so there it is enough that the read fails.
        if (at_line_end && size > 0) {
            EXPECT_EQ(read.error(), path(u("cut.rda")) + u("：程式檔格式錯誤：檔案不完整，可能已被截斷"));
        }
        expect_earlier_program(program);
        EXPECT_FALSE(window.caption.has_value());
        EXPECT_EQ(window.button_calls, 0);

        StrategyProgram backtest = earlier_program();
        int backtest_period = 5;
        ASSERT_FALSE(read_backtest_program_file(drives_, path(u("cut.rda")), big5_, backtest, backtest_period).ok());
        expect_earlier_program(backtest);
        EXPECT_EQ(backtest_period, 5);
    }

    // Without only its last line end, or whole, the program reads as it was written.
    for (const qsizetype size : {whole.size() - 2, whole.size() - 1, whole.size()}) {
        // The three sizes leave the last line with no line end, with a lone carriage return, and
        // complete.
        put(u("cut.rda"), whole.left(size));
        StrategyProgram program = earlier_program();
        ASSERT_TRUE(read_program_file(drives_, path(u("cut.rda")), big5_, program, window_).ok()) << size;
        EXPECT_EQ(program.line_count, 12);
        EXPECT_EQ(program.line(12), program_lines[11]);
        EXPECT_EQ(program.author_code, kGuid);
        int backtest_period = 0;
        ASSERT_TRUE(read_backtest_program_file(drives_, path(u("cut.rda")), big5_, program, backtest_period).ok()) << size;
        EXPECT_EQ(backtest_period, 2);
    }
}

TEST_F(ProgramReadTest, ProgramItemsRefuseWhatAFileCannotCarry) {
    QStringList long_line;
    for (int i = 0; i < 201; ++i) long_line << u("100");
    struct Case {
        QList<TokenLine> lines;
        QString message;
    };
    // Messages number the lines in tens, so the first line is 行號10 and the third 行號30. Both the
    // narrow and the wide tilde are refused. The position of a character is counted from 1 within
    // the token: in 223^认 the last one is the fifth.
    const Case cases[] = {
        {{u("017"), u("100|008|223^say \"hi\"")}, u("行號20 含有「\"」字元，無法存檔!!")},
        {{u("100|008|223^a~b")}, u("行號10 含有「~」字元，無法存檔!!")},
        {{u("017"), u("017"), u("223^a～b")}, u("行號30 含有「～」字元，無法存檔!!")},
        {{long_line.join(u'|')}, u("行號10 的程式元素超過 200 個，無法存檔!!")},
        {{u("223^认")}, u("行號10 的文字含有無法以 Big5 儲存的字元「认」(第 5 字)，無法存檔!!")},
    };
    for (const Case& c : cases) {
        // The earlier contents have to survive, so the items must be checked before the file is
        // opened for writing.
        put(u("keep.rda"), "earlier");
        const Status written = write_program_file(drives_, path(u("keep.rda")), QString(), u("102"), c.lines, QString(), big5_);
        EXPECT_EQ(written.error(), c.message);
        EXPECT_EQ(bytes(u("keep.rda")), QByteArray("earlier"));
    }
    // One token fewer makes exactly 200, the most a line may have.
    long_line.removeLast();
    const Result<QStringList> items = program_file_items(u("102"), {long_line.join(u'|'), QString()}, big5_);
    ASSERT_TRUE(items.ok());
    // The period, the first line's count, its 200 tokens and the count of the empty second line
    // make 203 items. That closing 0 is the one the reader drops, so an empty last line does not
    // come back.
    EXPECT_EQ(items->size(), 1 + 1 + 200 + 1);
    EXPECT_EQ(items->last(), u("0"));
}

TEST(ProgramPath, ExtensionOnlyForAPathWithoutAPoint) {
    EXPECT_EQ(with_program_extension(u("c:\\mirvap\\abc")), u("c:\\mirvap\\abc.rda"));
    EXPECT_EQ(with_program_extension(u("c:\\mirvap\\abc.txt")), u("c:\\mirvap\\abc.txt"));
    // The point is looked for in the whole path and not just in the file name, so one in a
    // folder's name is enough to leave the path unchanged.
    EXPECT_EQ(with_program_extension(u("c:\\my.dir\\abc")), u("c:\\my.dir\\abc"));
}

}  // namespace
}  // namespace kavo
