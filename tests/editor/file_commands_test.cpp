/*
 * Exercises the editor model's open, save and text export commands on real files in a temporary
 * folder that stands in for drive c:. A test fills the program's lines, queues the answers that
 * the dialogs will give, runs a command, and then looks at the program, the files on disk, the
 * recorded messages and the view's counters. Answers must be queued before the command runs,
 * because an empty queue plays the part of a cancelled dialog. Several tests read a saved file
 * back through the program or container reader, so writer and readers are checked against each
 * other. The last tests cover line labels, indentation and the check of the line just left.
 */
#include "editor/editor_model.h"

#include "support/qt_printers.h"
#include "strategy/program/container.h"
#include "strategy/program/program_file.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <map>
#include <vector>

namespace kavo {
namespace {

// Given to each editor here; the first test expects it back as the author code of the saved file.
const QString kGuid = QStringLiteral("0F3A9C2E-1B4D-4E8F-9A6B-3C5D7E9F1A2B");

// Answers come from the front of a queue, one per call, so a test that runs several commands
// queues its answers in that order. With nothing queued the answer is empty, which the tests use
// as Cancel.
struct ScriptedDialogs : EditorDialogs {
    std::optional<CopyRange> ask_copy_range(const QString&) override { return std::nullopt; }
    std::optional<QString> ask_line_number() override { return std::nullopt; }
    QString pick_keyword(QChar) override { return {}; }
    QString choose_program_file() override { return next(open_paths); }
    ProgramSaveChoice choose_save_file(bool open_mode) override {
        // Recorded before the queue is looked at, so a cancelled save dialog leaves an entry too.
        save_open_modes.push_back(open_mode);
        if (saves.empty()) return {};
        ProgramSaveChoice choice = saves.front();
        saves.pop_front();
        return choice;
    }
    QString choose_text_file() override { return next(text_paths); }
    bool ask_yes_no(const QString& text, const QString& caption) override {
        questions.push_back({text, caption});
        return answer_yes;
    }

    // Takes the queue by reference because it uses up the entry. The path is copied before
    // pop_front, which destroys the element that front refers to.
    static QString next(std::deque<QString>& queue) {
        if (queue.empty()) return {};
        QString path = queue.front();
        queue.pop_front();
        return path;
    }

    std::deque<QString> open_paths;
    std::deque<ProgramSaveChoice> saves;
    std::deque<QString> text_paths;
    std::vector<bool> save_open_modes;
    std::vector<std::pair<QString, QString>> questions;
    // Yes by default, so tests that save to the same name again overwrite the file without further
    // setup.
    bool answer_yes = true;
};

// The counters are not reset between commands, so tests note a value first and then compare the
// difference.
struct CountingView : EditorView {
    void focus_program_area() override { ++focus; }
    void redraw_program() override { ++redraws; }
    int focus = 0;
    int redraws = 0;
};

// Replaces the hook that runs after a save, so a test can tell from the list whether a save went
// through and under which file name.
class RecordingEditor : public EditorModel {
public:
    using EditorModel::EditorModel;
    std::vector<QString> saved_names;

protected:
    void after_program_saved(const QString& file_name) override { saved_names.push_back(file_name); }
};

// Words a renderer would show for the block tokens, the code for anything else.
DisplayRows word_layout(int line_index, const QStringList& tokens) {
    static const std::map<QString, QString> words = {
        {u("017"), u("If")},  {u("020"), u("End If")}, {u("019"), u("Else")}, {u("018"), u("ElseIf")},
        {u("021"), u("Then")}, {u("114"), u("For")},    {u("115"), u("Next")}, {u("100"), u("Va")},
    };
    QStringList shown;
    // The map is const, so the lookup goes through count and at; operator[] would need to insert
    // and does not compile here.
    for (const QString& token : tokens) shown << (words.count(token) ? words.at(token) : token);
    DisplayRows rows;
    rows[0] = line_label(line_index) + kRowJoiner + shown.join(u' ');
    // A token "wrap" gives the line a second row, which lets a test see how continuation rows are
    // exported.
    if (tokens.contains(u("wrap"))) rows[1] = QString::fromUtf16(kContinuationPrefix) + u("continued");
    return rows;
}

// Members are built in the order they are declared: dir_ must come before drives_, which takes its
// path, and editor_ stays last because its constructor receives the others.
class EditorFileTest : public ::testing::Test {
protected:
    // Creates the host folder behind c:\mirvap. Without it the saves and the files written by put
    // would have no folder to go into.
    void SetUp() override { ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("c/mirvap"))); }

    // The name as the editor sees it; host gives the same file as the operating system sees it,
    // for example c:\mirvap\a.rda and <temporary folder>/c/mirvap/a.rda.
    static QString path(const QString& name) { return QStringLiteral("c:\\mirvap\\") + name; }
    QString host(const QString& name) const { return dir_.path() + QStringLiteral("/c/mirvap/") + name; }
    QByteArray bytes(const QString& name) const {
        QFile file(host(name));
        // A marker instead of an empty array, so that a missing file is not mistaken for an empty
        // one.
        if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
        return file.readAll();
    }
    // A failed ASSERT_TRUE returns from this helper but not from the test that called it.
    void put(const QString& name, const QByteArray& data) const {
        QFile file(host(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // Overwrites the first slots and sets the count; slots beyond the list keep their earlier
    // text. The list is indexed from 0 but layout_line counts from 1. Laying out can also change
    // the stored tokens: "024" becomes "024U◎0".
    void set_lines(const QList<TokenLine>& lines) {
        for (qsizetype i = 0; i < lines.size(); ++i) editor_.program().program_lines[i] = lines[i];
        editor_.program().line_count = int(lines.size());
        for (int i = 1; i <= lines.size(); ++i) editor_.layout_line(i);
    }

    // Queues exactly one dialog answer and saves at once, so no answer is left over as long as the
    // command asks for a file.
    void save_as(const QString& name, const QString& title = u("我的策略")) {
        dialogs_.saves.push_back({path(name), name, title});
        editor_.save_program();
    }

    QTemporaryDir dir_;
    DriveMapper drives_{dir_.path()};
    const CodePage big5_ = CodePage::big5();
    FileDialogFlags flags_;
    ScriptedDialogs dialogs_;
    CountingView view_;
    RecordingNotifier notifier_;
    RecordingEditor editor_{drives_, big5_, kGuid, flags_, dialogs_, view_, notifier_};
};

TEST_F(EditorFileTest, SavedProgramOpensAgainWithItsLinesAndPeriod) {
    const QList<TokenLine> lines = {u("017|100|009|0250|021"), QString(), u("024"), u("020")};
    set_lines(lines);
    editor_.program().period_text = u("日線");
    save_as(u("a.rda"));

    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_EQ(notifier_.messages[0], u("存檔完畢!!"));
    EXPECT_EQ(notifier_.captions[0], QString());
    EXPECT_EQ(editor_.program().title_caption, u("程  式  編  輯  區 - [c:\\mirvap\\a.rda]"));
    EXPECT_EQ(editor_.saved_names, std::vector<QString>{u("a.rda")});
    EXPECT_TRUE(editor_.program().save_enabled);
    EXPECT_TRUE(dialogs_.questions.empty());

    // The main window reads the same file: title, author and 日線 as 300 minutes.
    struct : ProgramWindow {
        void show_program_title(const QString& t) override { title = t; }
        void enable_message_buttons(bool) override {}
        QString title;
    } window;
    StrategyProgram program;
    // Read through the main window's reader rather than the editor, so the file is checked by code
    // that shares no state with the editor that wrote it.
    ASSERT_TRUE(read_program_file(drives_, path(u("a.rda")), big5_, program, window).ok());
    EXPECT_EQ(window.title, u("我的策略"));
    EXPECT_EQ(program.author_code, kGuid);
    EXPECT_EQ(program.program_period, 11);

    // A second editor starts without the first one's lines, so what it shows after opening must
    // come from the file. It shares the dialogs, view and notifier with the first.
    RecordingEditor other{drives_, big5_, kGuid, flags_, dialogs_, view_, notifier_};
    other.program().period_text = u("60分線");
    // This line and the next three plant leftovers of an earlier program. Opening four lines has
    // to clear slot 9 as well and bring the caret back to the start.
    other.program().program_lines[9] = u("017");  // an earlier program's line beyond the file's
    other.program().display_rows[9][0] = u("100 　017");
    other.program().token_cursor = 3;  // the caret after the third token of the earlier program
    other.program().caret_x = 900;
    // The name has no extension; the caption expected below ends in a.rda, so opening adds it.
    dialogs_.open_paths.push_back(path(u("a")));
    const int redraws = view_.redraws;
    other.open_program();

    const EditorProgram& opened = other.program();
    EXPECT_TRUE(flags_.open_mode);
    EXPECT_EQ(opened.title_caption, u("程  式  編  輯  區 - [c:\\mirvap\\a.rda]"));
    EXPECT_EQ(opened.period_text, u("300分線"));
    EXPECT_EQ(opened.line_count, 4);
    // The third line was saved in its completed form, since set_lines had already laid it out.
    EXPECT_EQ(opened.program_lines.mid(0, 4), (QList<TokenLine>{lines[0], QString(), u("024U◎0"), u("020")}));
    EXPECT_TRUE(opened.program_lines[9].isEmpty());
    EXPECT_TRUE(opened.display_rows[9][0].isEmpty());
    EXPECT_EQ(opened.display_rows[0][0], u("  10　If　Va　>　0　Then　"));
    EXPECT_EQ(opened.display_rows[1][0], u("  20　"));
    EXPECT_EQ(opened.current_line, 1);
    EXPECT_EQ(opened.top_line, 1);
    EXPECT_EQ(opened.top_row, 0);
    EXPECT_EQ(opened.line_tokens, lines[0].split(u'|'));
    EXPECT_EQ(opened.token_cursor, 0) << "the caret at the start of line 10";
    EXPECT_EQ(other.caret_position().first, 0) << "on the first row of the window";
    EXPECT_EQ(view_.redraws, redraws + 1);
}

TEST_F(EditorFileTest, LinesShowTheTokenTextsWithThePalettesCurrentNames) {
    // A token the renderer refuses shows as stored; a bare Show is completed in the line.
    set_lines({u("101|008|0340D|000|0251"), u("017|100|009|022abc|021"), u("024"), u("028100")});
    // A reference, so the row laid out again further down is seen through it.
    const EditorProgram& p = editor_.program();
    EXPECT_EQ(p.display_rows[0][0], u("  10　Vb　=　5分_收盤價　+　1　"));
    EXPECT_EQ(p.display_rows[1][0], u("  20　If　Va　>　022abc　Then　"));
    EXPECT_EQ(p.display_rows[2][0], u("  30　Show [ K線上方 , ◎ ]　"));
    EXPECT_EQ(p.program_lines[2], u("024U◎0"));

    ASSERT_TRUE(editor_.palette_captions().set_caption(100, u("fast")));
    editor_.layout_line(4);
    EXPECT_EQ(p.display_rows[3][0], u("  40　Int( fast )　"));
}

TEST_F(EditorFileTest, PeriodBoxFollowsTheStoredCode) {
    // The file keeps a code and not the text of the box: 300分線 and 日線 both come back as 300分線.
    const struct {
        QString saved_text;
        QString shown_after_open;
    } cases[] = {
        {u("5分線"), u("5分線")},   {u("15分線"), u("15分線")}, {u("150分線"), u("150分線")},
        {u("300分線"), u("300分線")}, {u("日線"), u("300分線")},  {u("週線"), u("週線")},
        {u("月線"), u("月線")},     {u("7分線"), u("30分線")},  // code "0" leaves the box as it was
    };
    set_lines({u("017|100|009|0250|021")});
    for (const auto& c : cases) {
        editor_.program().period_text = c.saved_text;
        save_as(u("p.rda"));
        // None of the saved texts is 30分線, so seeing it after opening proves that the box was left
        // alone.
        editor_.program().period_text = u("30分線");
        dialogs_.open_paths.push_back(path(u("p.rda")));
        editor_.open_program();
        EXPECT_EQ(editor_.program().period_text, c.shown_after_open) << c.saved_text.toStdString();
    }
}

TEST_F(EditorFileTest, OpenTakesAPathWithAPointAsItIs) {
    // Two files with the same base name but different first lines, so the line that appears tells
    // which file was opened.
    ASSERT_TRUE(write_program_file(drives_, path(u("x.rda")), QString(), u("102"), {u("017")}, QString(), big5_).ok());
    ASSERT_TRUE(write_program_file(drives_, path(u("x.bak")), QString(), u("102"), {u("020")}, QString(), big5_).ok());
    const struct {
        QString typed;
        QString first_line;
    } cases[] = {
        {path(u("x")), u("017")},
        {path(u("x.bak")), u("020")},
        {path(u("X.RDA")), u("017")},  // drives ignore case
    };
    for (const auto& c : cases) {
        dialogs_.open_paths.push_back(c.typed);
        editor_.open_program();
        EXPECT_EQ(editor_.program().program_lines[0], c.first_line) << c.typed.toStdString();
    }
}

TEST_F(EditorFileTest, OpenThatFailsOrIsCancelledChangesNothing) {
    set_lines({u("017|100|009|0250|021"), u("020")});
    editor_.program().period_text = u("15分線");
    // A copy, not a reference, since the program itself is what each failed open might alter.
    const EditorProgram before = editor_.program();

    // Period, then a count and its tokens for each line. The second count is "x", so the error
    // only shows after a good first line; nothing of that line may reach the program.
    QStringList bad_count{u("102"), u("1"), u("017"), u("x"), u("020")};
    // A fixed seed gives the container writer the same random sequence in each run.
    QRandomGenerator random(1);
    ASSERT_TRUE(write_container(drives_, path(u("count.rda")), QString(), bad_count, QString(), big5_, random).ok());
    QStringList too_many{u("113")};
    // Gives 1 + 2 × 2001 = 4003 items. The container still accepts them, so the refusal has to
    // come from opening the program.
    for (int i = 0; i < 2001; ++i) too_many << u("1") << u("017");
    ASSERT_TRUE(write_container(drives_, path(u("lines.rda")), QString(), too_many, QString(), big5_, random).ok());
    put(u("header.rda"), "\"no digit here\"\r\n\"abc\"\r\n");

    // The empty name is the cancelled dialog; the others are a missing file, two with bad contents
    // and one whose header cannot be read.
    for (const QString& name : {QString(), path(u("missing.rda")), path(u("count.rda")), path(u("lines.rda")),
                                path(u("header.rda"))}) {
        const int focus = view_.focus;
        dialogs_.open_paths.push_back(name);
        editor_.open_program();
        const EditorProgram& now = editor_.program();
        EXPECT_EQ(now.program_lines, before.program_lines) << name.toStdString();
        EXPECT_EQ(now.line_count, 2) << name.toStdString();
        EXPECT_EQ(now.period_text, u("15分線")) << name.toStdString();
        EXPECT_EQ(now.title_caption, u("程  式  編  輯  區 - [未命名]")) << name.toStdString();
        // The focus goes back to the program area after a failure or a cancel as well.
        EXPECT_EQ(view_.focus, focus + 1) << name.toStdString();
    }
    // Failed opens are silent: none of the five cases produces a message.
    EXPECT_TRUE(notifier_.messages.isEmpty());
    EXPECT_TRUE(flags_.open_mode);
}

TEST_F(EditorFileTest, AFileWithoutLinesOpensAsAnEmptyProgram) {
    set_lines({u("017|100|009|0250|021"), u("020")});
    ASSERT_TRUE(write_program_file(drives_, path(u("none.rda")), QString(), u("112"), {}, QString(), big5_).ok());
    dialogs_.open_paths.push_back(path(u("none.rda")));
    editor_.open_program();
    EXPECT_EQ(editor_.program().line_count, 0);
    // The current line stays 1 even though the count is 0, so code that uses it as an index cannot
    // take it for an existing line.
    EXPECT_EQ(editor_.program().current_line, 1);
    EXPECT_TRUE(editor_.program().line_tokens.isEmpty());
    EXPECT_TRUE(editor_.program().program_lines[0].isEmpty());
    EXPECT_TRUE(editor_.program().display_rows[0][0].isEmpty());
    EXPECT_EQ(editor_.program().period_text, u("週線"));
}

TEST_F(EditorFileTest, SavingOntoAnExistingFileAsksFirst) {
    set_lines({u("017|100|009|0250|021"), u("020")});
    put(u("old.rda"), "earlier");

    dialogs_.answer_yes = false;
    save_as(u("old.rda"));
    ASSERT_EQ(dialogs_.questions.size(), 1u);
    EXPECT_EQ(dialogs_.questions[0].first, u("檔案已存在，是否覆蓋?"));
    EXPECT_EQ(dialogs_.questions[0].second, u("注意"));
    // The refusal must come before the file is opened for writing, or the old contents would
    // already be gone.
    EXPECT_EQ(bytes(u("old.rda")), QByteArray("earlier"));
    EXPECT_TRUE(notifier_.messages.isEmpty());
    EXPECT_EQ(editor_.program().title_caption, u("程  式  編  輯  區 - [未命名]"));
    EXPECT_TRUE(editor_.saved_names.empty());

    dialogs_.answer_yes = true;
    save_as(u("old.rda"));
    EXPECT_EQ(dialogs_.questions.size(), 2u);
    EXPECT_NE(bytes(u("old.rda")), QByteArray("earlier"));
    EXPECT_EQ(editor_.saved_names, std::vector<QString>{u("old.rda")});

    // A cancelled dialog asks nothing and writes nothing.
    editor_.save_program();
    EXPECT_EQ(dialogs_.questions.size(), 2u);
    EXPECT_EQ(notifier_.messages.size(), 1);
    // Three dialogs were shown, the cancelled one included, each with open mode off.
    EXPECT_EQ(dialogs_.save_open_modes, (std::vector<bool>{false, false, false}));
}

TEST_F(EditorFileTest, ProgramsAFileCannotCarryAreRefusedWithAMessage) {
    QList<TokenLine> huge;
    // Each line is ordinary in itself; it is the sum of 2000 texts of 60 characters that no longer
    // fits a file.
    for (int i = 0; i < 2000; ++i) huge << u("100|008|223^%1").arg(QString(60, u'台'));
    // Messages name a line by its label, so the quote in the second line is reported as 20. The
    // title of 48 characters is one over the limit of 47.
    const struct {
        QList<TokenLine> lines;
        QString title;
        QString message;
    } cases[] = {
        {{u("017"), u("100|008|223^\"quoted\"")}, u("t"), u("行號20 含有「\"」字元，無法存檔!!")},
        {{u("100|008|223^a～b")}, u("t"), u("行號10 含有「～」字元，無法存檔!!")},
        {huge, u("t"), u("程式資料超過檔案容量（5000 行），無法存檔!!")},
        {{u("017")}, QString(48, u'題'), u("程式標題最多 47 個字，無法存檔!!")},
    };
    for (const auto& c : cases) {
        notifier_.clear();
        set_lines(c.lines);
        save_as(u("r.rda"), c.title);
        ASSERT_EQ(notifier_.messages.size(), 1);
        EXPECT_EQ(notifier_.messages[0], c.message);
        EXPECT_EQ(notifier_.captions[0], u("錯誤"));
        // A refused save must not leave a file behind, not even an empty one; that also keeps the
        // overwrite question out of the next round.
        EXPECT_FALSE(QFile::exists(host(u("r.rda"))));
        EXPECT_TRUE(editor_.program().save_enabled);
        EXPECT_EQ(editor_.program().title_caption, u("程  式  編  輯  區 - [未命名]"));
    }
    EXPECT_TRUE(editor_.saved_names.empty());

    // No folder to write into.
    notifier_.clear();
    set_lines({u("017")});
    dialogs_.saves.push_back({u("c:\\nowhere\\x.rda"), u("x.rda"), QString()});
    editor_.save_program();
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_EQ(notifier_.captions[0], u("錯誤"));
    EXPECT_TRUE(notifier_.messages[0].contains(u("c:\\nowhere\\x.rda"))) << notifier_.messages[0].toStdString();
}

TEST_F(EditorFileTest, EmptyLinesSaveAsCountZeroAndALastOneIsLostOnOpening) {
    set_lines({u("017"), QString(), u("020"), QString()});
    save_as(u("e.rda"));
    const Result<ContainerContent> content = read_container(drives_, path(u("e.rda")), big5_);
    ASSERT_TRUE(content.ok());
    // The period comes first, then the lines: "1", "017" for the first, "0" for the empty second,
    // "1", "020" for the third and "0" for the empty last.
    EXPECT_EQ(content->items, (QStringList{u("102"), u("1"), u("017"), u("0"), u("1"), u("020"), u("0")}));
    EXPECT_EQ(content->title, u("我的策略"));

    dialogs_.open_paths.push_back(path(u("e.rda")));
    editor_.open_program();
    // Four lines were saved, but the closing "0" does not count as a line on opening. The empty
    // line in the middle survives because another line follows it.
    EXPECT_EQ(editor_.program().line_count, 3);
    EXPECT_TRUE(editor_.program().program_lines[1].isEmpty());

    // An empty title writes the container's default.
    save_as(u("d.rda"), QString());
    EXPECT_EQ(read_container(drives_, path(u("d.rda")), big5_)->title, u("KAVO程式交易策略平台"));
}

// The rows as the renderer writes them: each text followed by "　", so that a block's word stands
// before a "　" and not a blank.
TEST_F(EditorFileTest, TextExportIndentsTheRenderersRows) {
    const QString five = u("0255"), va = u("100"), vb = u("101");
    const QString assign = va + u("|008|") + five;
    // Covers nested blocks, ElseIf and Else, a loop and a Sub, each with a body, so that a wrong
    // step in or out shifts the rows after it.
    set_lines({u("017|") + va + u("|009|") + five + u("|021"),  // If Va > 5 Then
               u("1181001/10/1"),                              // For Va = 1 To 10 Step 1
               u("017|") + vb + u("|008|") + five + u("|021"),  // If Vb = 5 Then
               assign,
               u("018|") + vb + u("|009|") + five + u("|021"),  // ElseIf
               assign,
               u("020"),
               u("119"),                                        // Next
               u("019"),
               assign,
               u("020"),
               u("115main"),                                    // Sub main
               assign,
               u("116"),
               assign});
    dialogs_.text_paths.push_back(path(u("real.txt")));
    editor_.export_text();
    const Result<QString> text = big5_.decode(bytes(u("real.txt")));
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, u("  10　If　Va　>　5　Then　\r\n"
                       "  20　　For  Va  =  1  To  10  Step  1　\r\n"
                       "  30　　　If　Vb　=　5　Then　\r\n"
                       "  40　　　　Va　=　5　\r\n"
                       "  50　　　ElseIf　Vb　>　5　Then　\r\n"
                       "  60　　　　Va　=　5　\r\n"
                       "  70　　　End If　\r\n"
                       "  80　　Next　\r\n"
                       "  90　Else　\r\n"
                       " 100　　Va　=　5　\r\n"
                       " 110　End If　\r\n"
                       " 120　Sub main　\r\n"
                       " 130　　Va　=　5　\r\n"
                       " 140　End Sub　\r\n"
                       " 150　Va　=　5　\r\n"));
}

TEST_F(EditorFileTest, TextExportIndentsBlocksAndIsStable) {
    // Must come before set_lines, which builds the rows with whatever layout is set at that
    // moment.
    editor_.set_line_layout(word_layout);
    // If / For / body / Next / Else / body / End If, and a line with a continuation row.
    set_lines({u("017|100|021"), u("114"), u("100|wrap"), u("115"), u("019"), u("100"), u("020"), u("100")});
    dialogs_.text_paths.push_back(path(u("out.txt")));
    editor_.export_text();
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_EQ(notifier_.messages[0], u("存檔完畢!!"));

    const QString expected = u("  10　If Va Then\r\n"
                               "  20　　For\r\n"
                               "  30　　　Va wrap\r\n"
                               "　　 　　continued\r\n"
                               "  40　　Next\r\n"
                               "  50　Else\r\n"
                               "  60　　Va\r\n"
                               "  70　End If\r\n"
                               "  80　Va\r\n");
    const QByteArray first = bytes(u("out.txt"));
    const Result<QString> text = big5_.decode(first);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, expected);
    EXPECT_EQ(editor_.program().display_rows[2][0], u("  30　　　Va wrap"));

    // Exporting again gives the same file.
    dialogs_.text_paths.push_back(path(u("out.txt")));
    editor_.export_text();
    EXPECT_EQ(bytes(u("out.txt")), first);

    // Cancel writes nothing; a folder that does not exist is told.
    notifier_.clear();
    // No path is queued here, so the dialog counts as cancelled.
    editor_.export_text();
    EXPECT_TRUE(notifier_.messages.isEmpty());
    dialogs_.text_paths.push_back(u("c:\\nowhere\\out.txt"));
    editor_.export_text();
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_EQ(notifier_.captions[0], u("錯誤"));
}

TEST_F(EditorFileTest, LabelsWidenFromLineOneThousandAndIndentKeepsThem) {
    EXPECT_EQ(line_label(1), u("  10"));
    EXPECT_EQ(line_label(99), u(" 990"));
    EXPECT_EQ(line_label(100), u("1000"));
    EXPECT_EQ(line_label(1000), u("10000"));
    EXPECT_EQ(line_label(2000), u("20000"));

    editor_.set_line_layout(word_layout);
    QList<TokenLine> lines(1001, u("100"));
    lines[998] = u("017");
    lines[1000] = u("020");
    set_lines(lines);
    // Called directly, since the rows alone matter here and no file is needed.
    editor_.indent_export_rows();
    EXPECT_EQ(editor_.program().display_rows[999][0], u("10000　　Va"));
    EXPECT_EQ(editor_.program().display_rows[1000][0], u("10010　End If"));
}

TEST_F(EditorFileTest, CheckOfTheLineLeftUsesTheEditorsCopy) {
    // An If line without the closing 021 that the complete If lines in the other tests carry.
    set_lines({u("017|100|009|0250")});
    editor_.load_current_line();
    // The program has one line, yet 12 is passed: the number only supplies the label 120 in the
    // message, while the tokens checked are those loaded just before.
    editor_.check_left_line(12);
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_EQ(notifier_.messages[0], u("行號120 程式錯誤!!"));
    EXPECT_EQ(notifier_.captions[0], u("錯誤"));
}

}  // namespace
}  // namespace kavo
