/*
 * Drives the program editor without real windows: scripted dialogs, a fixed-width measurer and a
 * palette that builds tokens from bare codes take the place of the real ones. The fixture wires
 * them to one editor model; a test loads lines, sends commands or keys, and reads back the stored
 * tokens, the caret, the laid-out rows and the messages. A stored line is a string of tokens
 * joined by bars, and the line numbers a user sees or types are ten times the place in the
 * program. Plain tests beside these check labels, layout, keys, keywords and period letters
 * without a model.
 */
#include "editor/editor_keys.h"
#include "editor/editor_model.h"
#include "editor/keyword_table.h"
#include "editor/line_layout.h"

#include "strategy/program/function_codes.h"
#include "strategy/program/period_shift.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <Qt>
#include <deque>
#include <set>
#include <vector>

namespace kavo {
namespace {

// Every character 100 twips: the label "  10" and its joiner end at x 520.
struct FixedWidth : TextMeasurer {
    // Counts UTF-16 units, so a full-width joiner is as wide as a letter and the positions in the
    // tests can be worked out by hand.
    int width(const QString& text) const override { return int(text.size()) * 100; }
};

// Answers the editor's questions from fields a test sets beforehand and notes what was asked. Copy
// ranges are a queue, each used once, and an empty queue acts as a cancelled dialog; the other
// answers hold until the test changes them.
struct Dialogs : EditorDialogs {
    std::optional<CopyRange> ask_copy_range(const QString& preset) override {
        copy_presets.push_back(preset);
        if (ranges.empty()) return std::nullopt;
        CopyRange r = ranges.front();
        ranges.pop_front();
        return r;
    }
    std::optional<QString> ask_line_number() override { return line_answer; }
    QString pick_keyword(QChar letter) override {
        picked_letters.push_back(letter);
        return keyword;
    }
    QString choose_program_file() override { return {}; }
    ProgramSaveChoice choose_save_file(bool) override { return save; }
    QString choose_text_file() override { return {}; }
    bool ask_yes_no(const QString& text, const QString&) override {
        questions.push_back(text);
        return yes;
    }

    std::deque<CopyRange> ranges;
    std::vector<QString> copy_presets;
    std::optional<QString> line_answer;
    QString keyword;
    std::vector<QChar> picked_letters;
    ProgramSaveChoice save;
    std::vector<QString> questions;
    bool yes = true;
};

struct View : EditorView {
    void focus_program_area() override {}
    void redraw_program() override { ++redraws; }
    int redraws = 0;
};

// Members for the codes a test names: the code alone is the token.
struct Catalogue : PaletteCatalogue {
    bool has_member(int code) const override { return codes.count(code) > 0; }
    std::optional<Composed> ask(int code, const QString& preset) override {
        asked.push_back({code, preset});
        if (cancel) return std::nullopt;
        // The code is padded to three digits and the preset follows: code 25 with "7" gives the
        // token "0257".
        return Composed{QStringLiteral("%1").arg(code, 3, 10, QChar(u'0')) + preset, {}};
    }
    std::set<int> codes;
    std::vector<std::pair<int, QString>> asked;
    bool cancel = false;
};

class EditorCommandsTest : public ::testing::Test {
protected:
    // The measurer is set before the first layout, which needs text widths. Each test then starts
    // with one empty line, already laid out.
    void SetUp() override {
        editor_.set_text_measurer(&measurer_);
        editor_.set_catalogue(&catalogue_);
        program().line_count = 1;
        editor_.layout_line(1);
    }

    EditorProgram& program() { return editor_.program(); }
    void set_lines(const QList<TokenLine>& lines) {
        // All kMaxProgramLines slots are written, so nothing of a longer earlier program stays
        // behind the new end. The caret goes to the start, and refresh() comes last because it
        // works from the values set here. The copy buffer is left alone.
        for (int i = 0; i < kMaxProgramLines; ++i) program().program_lines[i] = i < lines.size() ? lines[i] : QString();
        program().line_count = int(lines.size());
        program().current_line = 1;
        program().token_cursor = 0;
        editor_.refresh();
    }
    QList<TokenLine> lines() const {
        return editor_.program().program_lines.mid(0, editor_.program().line_count);
    }

    // The order matters: editor_ is given references and pointers to the members above it, so it
    // must be built last and destroyed first, and drives_ needs the path of dir_.
    QTemporaryDir dir_;
    DriveMapper drives_{dir_.path()};
    FileDialogFlags flags_;
    Dialogs dialogs_;
    View view_;
    RecordingNotifier notifier_;
    FixedWidth measurer_;
    Catalogue catalogue_;
    EditorModel editor_{drives_, CodePage::big5(), QString(), flags_, dialogs_, view_, notifier_};
};

TEST(LineLabel, RightAlignedInFourCharactersFiveFromLineOneThousand) {
    const struct { int line; const char* label; } cases[] = {
        {1, "  10"}, {9, "  90"}, {10, " 100"}, {99, " 990"}, {100, "1000"}, {999, "9990"}, {1000, "10000"}, {2000, "20000"}};
    // The number shown is the line times ten, padded on the left to four characters: 9 gives "
    // 90", while 1000 gives "10000", which is wider than four and is not cut.
    for (const auto& c : cases) EXPECT_EQ(line_label(c.line), u(c.label)) << c.line;
}

TEST(LineLayout, WrapsWhereThePenReachesTheLimit) {
    const FixedWidth w;
    // Label "  10" + joiner: x 520; each "ab" + joiner: 300 more.
    const QStringList texts{u("  10"), u("ab"), u("ab"), u("ab")};
    struct Case { int limit; std::vector<QString> rows; };
    // The pen stands at 520 after the label and at 820, 1120 and 1420 after the three texts. A row
    // ends as soon as the pen is at or past the limit, not only when a text would cross it: 1120
    // closes row 0 after the second text, and 520 closes it after the label alone.
    const Case cases[] = {
        {5000, {u("  10　ab　ab　ab　")}},
        // The last text ends exactly at the limit: a bare continuation row follows.
        {1420, {u("  10　ab　ab　ab　"), u("　　 ")}},
        {1120, {u("  10　ab　ab　"), u("　　 ab　")}},
        {520, {u("  10　"), u("　　 ab　"), u("　　 ab　"), u("　　 ab　"), u("　　 ")}},
    };
    for (const Case& c : cases) {
        const LaidOutLine laid = lay_out_texts(texts, w, c.limit);
        std::vector<QString> rows;
        // The result has room for ten rows and the unused ones are empty, so they are skipped
        // before comparing.
        for (const QString& r : laid.rows) if (!r.isEmpty()) rows.push_back(r);
        EXPECT_EQ(rows, c.rows) << c.limit;
        EXPECT_FALSE(laid.overflows);
        EXPECT_EQ(laid.stops.size(), texts.size());
    }
    const LaidOutLine wrapped = lay_out_texts(texts, w, 1120);
    EXPECT_EQ(wrapped.stops[2].row, 1);  // the second text completed row 0: its stop starts row 1
    EXPECT_EQ(wrapped.stops[2].x, kContinuationLeft);
    EXPECT_EQ(wrapped.stops[3].x, kContinuationLeft + 300);

    // Eleven rows' worth: the tenth row is the last, and the layout says it overflows.
    QStringList many{u("  10")};
    // At 520 the label fills row 0 and each text takes a row of its own, so rows 1 to 9 hold nine
    // of the eleven texts and two are left over.
    for (int i = 0; i < 11; ++i) many << u("ab");
    const LaidOutLine over = lay_out_texts(many, w, 520);
    EXPECT_TRUE(over.overflows);
    EXPECT_FALSE(over.rows[9].isEmpty());
}

TEST_F(EditorCommandsTest, InsertThatNeedsAnEleventhRowIsRefusedAndTheLineStaysWhole) {
    int inserted = 0;
    while (editor_.insert_token(u("0600E010")) && inserted < 500) ++inserted;
    // The 500 only ends the loop if a refusal never comes, and this turns that case into a
    // failure.
    ASSERT_LT(inserted, 500);
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_EQ(notifier_.messages[0], u("單行程式不可超過10列!!"));
    // The refused token must show in neither the stored line nor the caret: both still match the
    // number of successful inserts.
    EXPECT_EQ(program().program_lines[0].split(u'|').size(), inserted);
    EXPECT_FALSE(program().display_rows[0][9].isEmpty());
    EXPECT_EQ(program().token_cursor, inserted);
}

TEST_F(EditorCommandsTest, IndentationFollowsTheBlockWordsOfRowZero) {
    // If / value / ElseIf / Else / End If / End If without If / value / Exit For / GoSub
    set_lines({u("017|100|021"), u("100|008|0251"), u("018|100|021"), u("019"), u("020"), u("020"), u("100"),
               u("122"), u("117")});
    // The opening If stays at 0 and the line inside it is at 1; ElseIf, Else and End If step back
    // to the level of their If. The second End If has nothing to close and takes the depth to -1,
    // which is carried on to the lines after it instead of being stopped at 0.
    const QList<int> expected{0, 1, 0, 0, 0, -1, -1, -1, -1};
    EXPECT_EQ(editor_.line_depths(), expected);
    set_lines({u("017|100|021"), u("100|008|0251"), u("122"), u("020")});
    // 122 inside the If neither opens nor closes a block, so it stays at 1 and the End If after it
    // returns to 0.
    EXPECT_EQ(editor_.line_depths(), (QList<int>{0, 1, 1, 0}));
    const QList<ScreenRow> rows = editor_.screen_rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[1].text.startsWith(u("  20　　"))) << rows[1].text.toStdString();
    EXPECT_TRUE(rows[0].text.startsWith(u("  10　If"))) << rows[0].text.toStdString();
}

TEST(EditorKeyTable, KeysAndTheirShiftedAndKeypadForms) {
    using A = EditorKeyAction;
    // An empty action means the key does nothing. The last column is read by action: the letter
    // for Picker, the preset for Insert, and not at all for the others. The code is -1 wherever
    // the key itself inserts nothing.
    struct Case { int key; bool keypad; std::optional<A> action; int code; const char* preset_or_letter; };
    const Case cases[] = {
        {Qt::Key_Left, false, A::Left, -1, ""},      {Qt::Key_Q, false, A::GoTo, -1, ""},
        {Qt::Key_PageDown, false, A::DeleteLine, -1, ""}, {Qt::Key_PageUp, false, A::InsertLine, -1, ""},
        {Qt::Key_F4, false, A::Edit, -1, ""},        {Qt::Key_F8, false, A::Copy, -1, ""},
        {Qt::Key_F9, false, A::Paste, -1, ""},       {Qt::Key_F12, false, A::Refresh, -1, ""},
        {Qt::Key_Space, false, A::Insert, fn::Number, ""},
        {Qt::Key_7, true, A::Insert, fn::Number, "7"},  // keypad digit: the number dialog with it typed
        {Qt::Key_0, true, A::Insert, fn::Number, "0"},
        {Qt::Key_7, false, std::nullopt, -1, ""},       // main-row 7 does nothing
        {Qt::Key_9, false, A::Insert, fn::OpenParen, ""},
        {Qt::Key_ParenLeft, false, A::Insert, fn::OpenParen, ""},  // Shift+9
        {Qt::Key_0, false, A::Insert, fn::CloseParen, ""},
        {Qt::Key_Equal, false, A::Insert, fn::Equal, ""},
        {Qt::Key_Plus, false, A::Insert, fn::Equal, ""},   // Shift+= is the = key
        {Qt::Key_Plus, true, A::Insert, fn::Plus, ""},     // keypad +
        {Qt::Key_Asterisk, true, A::Insert, fn::Times, ""},
        {Qt::Key_Asterisk, false, std::nullopt, -1, ""},   // Shift+8 is the 8 key: nothing
        {Qt::Key_8, false, std::nullopt, -1, ""},
        {Qt::Key_Minus, false, A::Insert, fn::Minus, ""},  {Qt::Key_Minus, true, A::Insert, fn::Minus, ""},
        {Qt::Key_Slash, true, A::Insert, fn::Divide, ""},  {Qt::Key_Backslash, false, A::Insert, fn::IntDivide, ""},
        {Qt::Key_Semicolon, false, A::Insert, fn::NotEqual, ""}, {Qt::Key_6, false, A::Insert, fn::Power, ""},
        {Qt::Key_O, false, A::Insert, fn::Or, ""},   {Qt::Key_X, false, A::Insert, fn::Xor, ""},
        {Qt::Key_Y, false, A::Insert, fn::Yes, ""},  {Qt::Key_P, false, A::Insert, fn::Print, ""},
        {Qt::Key_D, false, A::Insert, fn::Debug, ""}, {Qt::Key_F, false, A::Insert, fn::For, ""},
        {Qt::Key_J, false, A::Insert, fn::Named, ""}, {Qt::Key_QuoteLeft, false, A::Insert, fn::Comment, ""},
        {Qt::Key_F1, false, A::Insert, fn::Text, ""},
        {Qt::Key_E, false, A::Picker, -1, "E"},      {Qt::Key_V, false, A::Picker, -1, "V"},
        {Qt::Key_Comma, false, A::Picker, -1, ","},  {Qt::Key_Period, false, A::Picker, -1, "."},
        {Qt::Key_B, false, std::nullopt, -1, ""},    {Qt::Key_H, false, std::nullopt, -1, ""},
    };
    for (const Case& c : cases) {
        const std::optional<EditorKey> k = editor_key(c.key, c.keypad);
        ASSERT_EQ(k.has_value(), c.action.has_value()) << std::hex << c.key << " keypad " << c.keypad;
        if (!k) continue;
        EXPECT_EQ(int(k->action), int(*c.action)) << std::hex << c.key;
        EXPECT_EQ(k->code, c.code) << std::hex << c.key;
        if (k->action == A::Picker) {
            EXPECT_EQ(QString(k->letter), u(c.preset_or_letter));
        }
        if (k->action == A::Insert) {
            EXPECT_EQ(k->preset, u(c.preset_or_letter)) << std::hex << c.key;
        }
    }
    // The generator's line editor: Up is 編輯, Enter is 送出, and there is no go-to.
    EXPECT_EQ(int(generator_key(Qt::Key_Up, false)->action), int(GeneratorKeyAction::Edit));
    EXPECT_EQ(int(generator_key(Qt::Key_Return, false)->action), int(GeneratorKeyAction::Send));
    EXPECT_FALSE(generator_key(Qt::Key_Q, false));
    EXPECT_EQ(generator_key(Qt::Key_Asterisk, true)->code, fn::Times);
}

TEST_F(EditorCommandsTest, KeysInsertThroughTheCatalogueAndThePicker) {
    catalogue_.codes = {fn::Number, fn::OpenParen, fn::ElseIf, fn::NotEqual, fn::Vz, fn::Vm};
    editor_.key(*editor_key(Qt::Key_7, true));
    editor_.key(*editor_key(Qt::Key_ParenLeft, false));
    struct { QChar letter; const char* choice; int code; } picks[] = {
        {u'E', "ElseIf", fn::ElseIf}, {u',', "<>", fn::NotEqual}, {u'V', "Vz", fn::Vz}, {u'V', "Vm", fn::Vm}};
    // For a picker key the dialog returns a word; letter and word together give the code, which
    // then goes through the catalogue like that of a direct key. Hence the picked codes have to be
    // in `codes` too.
    for (const auto& p : picks) {
        dialogs_.keyword = u(p.choice);
        editor_.key(EditorKey{EditorKeyAction::Picker, -1, p.letter, {}});
    }
    // Neither an empty choice nor a word missing from the letter's list inserts anything, so the
    // line still has just the six tokens.
    dialogs_.keyword.clear();
    editor_.key(*editor_key(Qt::Key_E, false));  // left without a choice
    dialogs_.keyword = u("Nothing");
    editor_.key(*editor_key(Qt::Key_E, false));
    EXPECT_EQ(program().program_lines[0], u("0257|006|018|013|325|312"));
    // A code whose member has not arrived inserts nothing and asks nothing.
    const size_t asked = catalogue_.asked.size();
    editor_.key(*editor_key(Qt::Key_O, false));
    EXPECT_EQ(catalogue_.asked.size(), asked);
    EXPECT_EQ(program().token_cursor, 6);
}

TEST(KeywordTable, EntriesAndChoices) {
    EXPECT_EQ(keyword_entries(u'E').size(), 8);
    EXPECT_EQ(keyword_entries(u'E').first().text, u("ElseIf"));
    EXPECT_EQ(keyword_entries(u'A').last().text, u("陣列10"));
    EXPECT_EQ(keyword_entries(u'V').size(), 26);
    EXPECT_TRUE(keyword_entries(u'B').isEmpty());
    const struct { QChar letter; const char* choice; std::optional<int> code; } cases[] = {
        {u'E', "ElseIf", fn::ElseIf}, {u'E', "End If", fn::EndIf}, {u',', "<>", fn::NotEqual},
        {u'.', ">=", fn::GreaterEqual}, {u'V', "Vz", fn::Vz}, {u'V', "Vl", fn::Vl}, {u'Z', "S10$", fn::S10},
        {u'A', "陣列1", fn::A1}, {u'S', "註解", fn::Comment}, {u'N', "否", fn::No}, {u'M', "Mid", fn::Mid},
        {u'E', "", std::nullopt}, {u'E', "Then", std::nullopt}, {u'B', "Va", std::nullopt}};
    // A word counts only under a letter that lists it: Va gives nothing under B, which has no
    // entries, and Then gives nothing under E. An empty choice has no code either.
    for (const auto& c : cases) EXPECT_EQ(keyword_code(c.letter, u(c.choice)), c.code) << c.choice;
}

TEST_F(EditorCommandsTest, CaretMovesByTokenAndRow) {
    // Line 1 wraps: 520 + 6 x 300 = 2320 under a limit of 11595, so use many tokens.
    QStringList long_line;
    // Each token shows as two characters and a joiner, 300 wide, so forty end at 520 + 12000 =
    // 12520. That is past the limit of 11595 named above, and the line needs a second row.
    for (int i = 0; i < 40; ++i) long_line << u("100");
    set_lines({long_line.join(u'|'), u("100|100"), u("100")});
    ASSERT_FALSE(program().display_rows[0][1].isEmpty());

    editor_.move_left();
    EXPECT_EQ(program().token_cursor, 0);  // left at the start stays
    editor_.move_up();                       // up on row 0 of line 1: stays, checks line 1
    EXPECT_EQ(program().current_line, 1);
    EXPECT_EQ(program().token_cursor, 0);

    editor_.move_end();
    EXPECT_EQ(program().token_cursor, 40);
    editor_.move_right();
    EXPECT_EQ(program().token_cursor, 40);  // right at the end stays
    editor_.move_home();
    editor_.move_down();  // into row 1 of line 1, near x 520: no text ends by 620 there, so the label
    EXPECT_EQ(program().current_line, 1);
    editor_.move_end();
    editor_.move_down();  // the last row of line 1: to line 2, the last text of row 0 near the caret's x
    EXPECT_EQ(program().current_line, 2);
    EXPECT_EQ(program().token_cursor, 2);
    editor_.move_down();
    editor_.move_down();  // on the last line: stays
    EXPECT_EQ(program().current_line, 3);
    editor_.move_up();
    EXPECT_EQ(program().current_line, 2);
}

TEST_F(EditorCommandsTest, LineCommandsOnSmallPrograms) {
    const QList<TokenLine> five{u("100"), u("101"), u("102"), u("103"), u("104")};
    struct Case {
        const char* name;
        int current;
        bool yes;
        void (EditorModel::*command)();
        QList<TokenLine> after;
        int current_after;
    };
    // After a delete the current line keeps its number and so names the line that moved up; only
    // when the last line goes does it step back, from 5 to 4. Insert puts the empty line in the
    // current place and stays on it, while Enter puts it below and moves to it.
    const Case cases[] = {
        {"delete line answered No", 3, false, &EditorModel::delete_line, five, 3},
        {"delete line 30 of five", 3, true, &EditorModel::delete_line, {u("100"), u("101"), u("103"), u("104")}, 3},
        {"delete the last line", 5, true, &EditorModel::delete_line, {u("100"), u("101"), u("102"), u("103")}, 4},
        {"insert line at 20", 2, true, &EditorModel::insert_line,
         {u("100"), QString(), u("101"), u("102"), u("103"), u("104")}, 2},
        {"Enter mid-program", 2, true, &EditorModel::new_line_after,
         {u("100"), u("101"), QString(), u("102"), u("103"), u("104")}, 3},
        {"new program", 4, true, &EditorModel::new_program, {QString()}, 1},
        {"new program answered No", 4, false, &EditorModel::new_program, five, 4},
    };
    for (const Case& c : cases) {
        set_lines(five);
        program().current_line = c.current;
        // current_line was set directly, so the tokens of that line have to be loaded before a
        // command works on them.
        editor_.load_current_line();
        dialogs_.yes = c.yes;
        (editor_.*c.command)();
        EXPECT_EQ(lines(), c.after) << c.name;
        EXPECT_EQ(program().current_line, c.current_after) << c.name;
        EXPECT_EQ(program().token_cursor, 0) << c.name;
        // Every line's label follows its place.
        for (int i = 1; i <= program().line_count; ++i)
            EXPECT_TRUE(program().display_rows[i - 1][0].startsWith(line_label(i))) << c.name << " " << i;
        // The row just past the end must be blank, or a deleted line's text would remain there.
        EXPECT_TRUE(program().display_rows[program().line_count][0].isEmpty()) << c.name;
    }
    // The only line deleted: one empty line stays and is current.
    set_lines({u("100")});
    dialogs_.yes = true;
    editor_.delete_line();
    EXPECT_EQ(lines(), QList<TokenLine>{QString()});
    EXPECT_EQ(program().current_line, 1);
}

TEST_F(EditorCommandsTest, TokenDeletes) {
    set_lines({u("100|008|101")});
    // The caret is a gap between tokens: at 3 it has 101 before it and nothing after, at 0 nothing
    // before it and the first token after.
    editor_.move_end();
    editor_.delete_token();  // nothing after the caret
    EXPECT_EQ(lines()[0], u("100|008|101"));
    editor_.delete_token_before();
    EXPECT_EQ(lines()[0], u("100|008"));
    EXPECT_EQ(program().token_cursor, 2);
    editor_.move_home();
    editor_.delete_token_before();  // nothing before
    editor_.delete_token();
    EXPECT_EQ(lines()[0], u("008"));
    EXPECT_EQ(program().line_tokens, QStringList{u("008")});
}

TEST_F(EditorCommandsTest, FullProgramRefusesNewLines) {
    // Empty lines count towards the limit, so this program is full without a single token.
    QList<TokenLine> full(kMaxProgramLines, QString());
    set_lines(full);
    for (void (EditorModel::*command)() : {&EditorModel::new_line_after, &EditorModel::insert_line}) {
        notifier_.clear();
        (editor_.*command)();
        EXPECT_EQ(program().line_count, kMaxProgramLines);
        ASSERT_EQ(notifier_.messages.size(), 1);
        EXPECT_EQ(notifier_.messages[0], u("程式不可超過2000行!!"));
    }
    // A paste past 2000 lines likewise.
    program().copy_buffer = {u("100")};
    notifier_.clear();
    editor_.paste_lines();
    EXPECT_EQ(program().line_count, kMaxProgramLines);
    EXPECT_EQ(notifier_.messages.size(), 1);
}

TEST_F(EditorCommandsTest, CopyCutAndPasteRanges) {
    QList<TokenLine> ten;
    for (int i = 0; i < 10; ++i) ten << QStringLiteral("1%1").arg(i, 2, 10, QChar(u'0'));
    struct Case {
        const char* name;
        CopyRange range;
        QList<TokenLine> buffer;
        int count_after;
    };
    const Case cases[] = {
        {"20 to 40", {u("20"), u("40"), false}, {u("101"), u("102"), u("103")}, 10},
        {"20 to 40 cut", {u("20"), u("40"), true}, {u("101"), u("102"), u("103")}, 7},
        {"25 names line 20", {u("25"), u("29"), false}, {u("101")}, 10},
        {"past the end", {u("90"), u("500"), false}, {u("108"), u("109")}, 10},
        {"reversed", {u("40"), u("20"), false}, {u("old")}, 10},
        {"below line 10", {u("5"), u("20"), false}, {u("old")}, 10},
        {"beyond the end", {u("200"), u("300"), false}, {u("old")}, 10},
        {"huge numbers", {u("1e30"), u("1e31"), false}, {u("old")}, 10},
        {"whole program cut", {u("10"), u("100"), true}, ten, 1},
    };
    for (const Case& c : cases) {
        set_lines(ten);
        program().copy_buffer = {u("old")};
        dialogs_.ranges = {c.range};
        editor_.copy_lines();
        EXPECT_EQ(program().copy_buffer, c.buffer) << c.name;
        EXPECT_EQ(program().line_count, c.count_after) << c.name;
    }
    EXPECT_EQ(dialogs_.copy_presets.back(), u("10"));

    // Cut 20..40 makes the former line 50 line 20.
    set_lines(ten);
    dialogs_.ranges = {{u("20"), u("40"), true}};
    editor_.copy_lines();
    EXPECT_EQ(lines()[1], u("104"));
    // Paste before line 30: the buffer's three lines, and the buffer stays.
    program().current_line = 3;
    editor_.paste_lines();
    EXPECT_EQ(lines().mid(0, 7), (QList<TokenLine>{u("100"), u("104"), u("101"), u("102"), u("103"), u("105"), u("106")}));
    EXPECT_EQ(program().line_count, 10);
    EXPECT_EQ(program().copy_buffer.size(), 3);

    // More than 500 lines are refused, the buffer and program as they were.
    set_lines(QList<TokenLine>(600, u("100")));
    program().copy_buffer = {u("old")};
    dialogs_.ranges = {{u("10"), u("6000"), true}};
    notifier_.clear();
    editor_.copy_lines();
    EXPECT_EQ(program().copy_buffer, QList<TokenLine>{u("old")});
    EXPECT_EQ(program().line_count, 600);
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_EQ(notifier_.messages[0], u("複製不可超過500行!!"));

    // After 開新檔案 the buffer is still there to paste.
    set_lines(ten);
    dialogs_.ranges = {{u("10"), u("20"), false}};
    editor_.copy_lines();
    dialogs_.yes = true;
    editor_.new_program();
    editor_.paste_lines();
    // The paste goes in front of the single empty line the new program starts with, which
    // therefore ends up last.
    EXPECT_EQ(lines(), (QList<TokenLine>{u("100"), u("101"), QString()}));
}

TEST_F(EditorCommandsTest, GoToLine) {
    QList<TokenLine> twenty(20, u("100"));
    struct Case { const char* answer; std::optional<QString> message; int current; };
    const Case cases[] = {
        {"155", std::nullopt, 15}, {"abc", u("必須是數字!"), 3}, {"5", u("5行號超出範圍!"), 3},
        {"99999", u("99999行號超出範圍!"), 3}, {"210", u("210行號超出範圍!"), 3}, {"200", std::nullopt, 20},
    };
    for (const Case& c : cases) {
        set_lines(twenty);
        program().current_line = 3;
        notifier_.clear();
        dialogs_.line_answer = u(c.answer);
        editor_.go_to_line();
        EXPECT_EQ(program().current_line, c.current) << c.answer;
        if (c.message) {
            ASSERT_EQ(notifier_.messages.size(), 1) << c.answer;
            EXPECT_EQ(notifier_.messages[0], *c.message);
        } else {
            // A jump also scrolls: the line reached becomes the top one.
            EXPECT_EQ(program().top_line, c.current) << c.answer;
        }
    }
}

TEST_F(EditorCommandsTest, PeriodShiftMovesEveryLetterAndTheTextFollows) {
    set_lines({u("100|008|0600E010"), QString(), u("0340M|000|0340A|000|0340D"), u("017|100|021")});
    editor_.shift_periods(true);
    // M has no step above it and stays M, while tokens such as 100, 008 and 000 carry no letter to
    // move.
    EXPECT_EQ(lines(), (QList<TokenLine>{u("100|008|0600F010"), QString(), u("0340M|000|0340B|000|0340E"), u("017|100|021")}));
    EXPECT_TRUE(program().display_rows[0][0].contains(u("15分_均價( 10 )"))) << program().display_rows[0][0].toStdString();
    editor_.shift_periods(false);
    editor_.shift_periods(false);
    EXPECT_EQ(lines()[0], u("100|008|0600D010"));
    EXPECT_EQ(lines()[2], u("0340K|000|0340D|000|0340D"));
    EXPECT_EQ(program().current_line, 1);
    EXPECT_EQ(program().token_cursor, 0);
}

TEST(PeriodShiftCodes, WhereTheCodeTableDiffersFromTheEditorsList) {
    // The editor's own list of period-carrying codes, as the shift was first described.
    std::set<int> listed;
    auto add = [&](int a, int b) { for (int c = a; c <= b; ++c) listed.insert(c); };
    add(31, 95); add(150, 161); add(164, 164); add(169, 176); add(178, 188); add(190, 190); add(202, 202);
    add(205, 209); add(217, 218); add(235, 237); add(246, 249); add(251, 253);
    for (int c : {256, 257, 262, 274}) listed.insert(c);
    std::set<int> only_listed, only_table;
    for (int c = 0; c < kFunctionCodeCount; ++c) {
        // The lists are compared in both directions, so a code missing from either one is reported
        // by its number.
        if (listed.count(c) && !is_period_shift_code(c)) only_listed.insert(c);
        if (!listed.count(c) && is_period_shift_code(c)) only_table.insert(c);
    }
    EXPECT_EQ(only_table, (std::set<int>{201, 282}));
    EXPECT_TRUE(only_listed.empty());
    // 054 is listed and in the table, but as a day-only code: it carries no letter to shift.
    EXPECT_EQ(period_letter_at(fn::InstitutionalRange), LetterAt::Day);
    EXPECT_EQ(shift_token_period_up(u("0541A10")), u("0541A10"));
    EXPECT_EQ(shift_token_period_down(u("0541A10")), u("0541A10"));
    EXPECT_EQ(period_letter_at(fn::HistoryQuote), LetterAt::Sixth);
    // A token too short for its letter stays as it is.
    EXPECT_EQ(shift_token_period_up(u("060")), u("060"));
    EXPECT_EQ(shift_token_period_up(u("2560E")), u("2560E"));
}

TEST_F(EditorCommandsTest, OverlongFileLineShowsWholeAndItsSaveIsRefused) {
    QStringList tokens;
    for (int i = 0; i < 201; ++i) tokens << u("008");
    // The line goes straight into program_lines and not through insert_token, so the refusal of an
    // eleventh row does not come into play and all 201 tokens are kept.
    set_lines({u("100"), tokens.join(u'|')});
    EXPECT_EQ(lines()[1].split(u'|').size(), 201);
    // The folder must exist, or the missing file at the end would prove nothing about the refusal.
    // The drive c: maps to the folder c under the temporary directory.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("c/mirvap")));
    dialogs_.save = {u("c:\\mirvap\\long.rda"), u("long.rda"), u("t")};
    editor_.save_program();
    ASSERT_EQ(notifier_.messages.size(), 1);
    EXPECT_TRUE(notifier_.messages[0].contains(u("行號20"))) << notifier_.messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(dir_.path() + QStringLiteral("/c/mirvap/long.rda")));
}

TEST_F(EditorCommandsTest, ColourFileRoundTripsAndFallsBack) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("c/mirvap")));
    const QString base = u("c:\\mirvap");
    EXPECT_EQ(read_editor_colours(drives_, base).text, 8421376u);  // missing
    ASSERT_TRUE(write_editor_colours(drives_, base, {255, 65280}).ok());
    EXPECT_EQ(read_editor_colours(drives_, base).text, 255u);
    EXPECT_EQ(read_editor_colours(drives_, base).background, 65280u);
    // One bad line spoils both values: "12" is a good first number without a second, and the 5
    // after -1 is good by itself, yet each of these files gives the two defaults.
    for (const char* content : {"abc\r\n0\r\n", "12\r\n", "-1\r\n5\r\n", "99999999\r\n0\r\n", ""}) {
        QFile f(dir_.path() + QStringLiteral("/c/mirvap/multi6.inf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        // Closing flushes the text to disk; the read that follows opens the file on its own.
        f.close();
        const EditorColours c = read_editor_colours(drives_, base);
        EXPECT_EQ(c.text, 8421376u) << content;
        EXPECT_EQ(c.background, 0u) << content;
    }
}

TEST_F(EditorCommandsTest, EmptyTokensOfAFileLineShowAsGaps) {
    set_lines({u("100||101")});
    // The empty token adds its joiner but no text, so two joiners stand side by side between Va
    // and Vb.
    EXPECT_EQ(program().display_rows[0][0], u("  10　Va　　Vb　"));
    EXPECT_EQ(program().line_tokens.size(), 3);
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("c/mirvap")));
    dialogs_.save = {u("c:\\mirvap\\gap.rda"), u("gap.rda"), u("t")};
    editor_.save_program();
    // The line is kept as the file had it: saved again, gaps and all.
    ASSERT_EQ(notifier_.messages.size(), 1);
    // An empty token is no reason to refuse the save, and saving does not close the gap in the
    // program held in memory.
    EXPECT_EQ(notifier_.messages[0], u("存檔完畢!!"));
    EXPECT_EQ(lines()[0], u("100||101"));
}

}  // namespace
}  // namespace kavo
