// The teacher's question list: a question stored from the settings and its grid texts, the
// settings it gives back to the dialog, moving, deleting and selecting, the preview's settings,
// and the test's confirmation and saving against two page servers.
#include "practice/question_list.h"

#include "common/code_page.h"
#include "support/loopback_http_server.h"
#include "support/pump.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"

#include <QUrl>

using namespace kavo;

namespace question_list_test {

// Passed to take_settings_boxes() as today's date in place of the real one, so the dialog round
// trips give the same result whatever day the tests run. The ROC year is the calendar year less
// 1911: 2026 - 1911 = 115.
const QDate kToday(2026, 3, 10);  // ROC 1150310

// The dialog's settings after 確定 with its design values.
PracticeSettings design_settings() {
    // The switches of the optional rules are left as PracticeSettings sets them, and the tests
    // rely on them being off. The lots, seconds and end time still carry values, so a stored "0"
    // or "9999" shows that the switch decides and not the number beside it.
    PracticeSettings s;
    s.practice_date = QStringLiteral("A10801");
    s.practice_time = QStringLiteral("0850");
    s.practice_prod = QStringLiteral("tx5");
    s.practice_prod_name = QStringLiteral("台指期五分線");
    s.practice_pre_bars = 600;
    s.practice_trade_bars = 60;
    s.practice_think_secs = 180;
    s.practice_end_time = QStringLiteral("1345");
    s.practice_max_lots = 1;
    return s;
}

// Differs from design_settings() in every stored text but the product. The date has a two-digit
// year without a letter, and the time has three digits, so that storing it must pad "930" to
// "0930".
PracticeSettings every_rule_on() {
    PracticeSettings s = design_settings();
    s.practice_date = QStringLiteral("930127");
    s.practice_time = QStringLiteral("930");
    s.practice_pre_bars = 300;
    s.practice_trade_bars = 40;
    s.practice_max_on = true;
    s.practice_max_lots = 5;
    s.practice_hide_dates = true;
    s.practice_fee_on = true;
    s.practice_fee_points = 3;
    s.practice_think_on = true;
    s.practice_think_secs = 30;
    s.practice_end_on = true;
    s.practice_end_time = QStringLiteral("1300");
    s.practice_strategy_allowed = true;
    return s;
}

// Lists the texts in the order shared by question(), served() and the cells of a served page.
// Changing the order here means changing it in those, and in the expected rows of the tests.
QStringList fields(const ExamQuestion& q) {
    return {q.seq, q.start_date, q.start_time, q.product, q.pre_bars, q.trade_bars, q.max_lots, q.hide_dates, q.fee_points, q.think_secs, q.end_time, q.strategy_allowed};
}

// The inverse of fields(). The list must hold twelve texts, the seq first, because the indexes are
// used without a check; a question not yet in a list has "" as its seq.
ExamQuestion question(const QStringList& f) {
    return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11]};
}

// Row texts stored without a seq; pre_bars tells the rows apart.
ExamQuestion numbered(int pre_bars) {
    // Apart from pre_bars the texts are those of the design values, so a test that needs another
    // date or rule changes just that field of the result.
    ExamQuestion q = question_from_settings(design_settings());
    q.pre_bars = QString::number(pre_bars);
    return q;
}

// Turns a fixed-size array into a list that can be compared with an expected one. N is deduced, so
// it serves both question_display_texts(), which starts at the date, and grid_row(), which starts
// at the seq.
template <size_t N>
QStringList texts(const std::array<QString, N>& a) {
    return QStringList(a.begin(), a.end());
}

// One set of settings with the two forms it must give: the texts kept in the question and sent to
// the server, and the texts the grid shows. Both lists leave out the seq and run in the same
// order, so entry i of one belongs to entry i of the other.
struct StoringCase {
    const char* name;
    PracticeSettings settings;
    QStringList stored;  // start_date .. strategy_allowed
    QStringList shown;
};

// A rule that is off is stored as "0", or "9999" for the end time, and shown as a cross. A number
// that is on shows itself, while hiding dates and allowing strategies show a circle. The product
// is stored as the upper-case code, a space and the name.
TEST(QuestionStoringTest, StoresTheSettingsAndShowsTheGridTexts) {
    PracticeSettings random = design_settings();
    // With the random switch on, the drawn date must not reach the question: the mark 隨機 is stored
    // in its place.
    random.practice_random_date = true;
    random.practice_date = QStringLiteral("A50302");  // the drawn date
    PracticeSettings zero_limit = design_settings();
    // The switch is on but the limit is 0, which has to store the same "0" as a limit switched
    // off.
    zero_limit.practice_max_on = true;
    zero_limit.practice_max_lots = 0;
    PracticeSettings late = design_settings();
    // The letter stands for the first two digits of a three-digit ROC year: A is 10 and B is 11,
    // so A1 is 101 and B4 is 114.
    late.practice_date = QStringLiteral("B40512");

    // This is the full-width letter, not the ASCII X; the texts are compared exactly, so the ASCII
    // one would fail.
    const QString x = QStringLiteral("Ｘ");
    const QString o = QStringLiteral("○");
    const QString prod = QStringLiteral("TX5 台指期五分線");
    const StoringCase cases[] = {
        {"design values", design_settings(),
         {"A10801", "0850", prod, "600", "60", "0", "0", "0", "0", "9999", "0"},
         {"101/08/01", "08:50", prod, "600", "60", x, x, x, x, x, x}},
        {"every rule on", every_rule_on(),
         {"930127", "0930", prod, "300", "40", "5", "1", "3", "30", "1300", "1"},
         {"93/01/27", "09:30", prod, "300", "40", "5", o, "3", "30", "13:00", o}},
        {"random date", random,
         {"隨機", "0850", prod, "600", "60", "0", "0", "0", "0", "9999", "0"},
         {"隨機", "08:50", prod, "600", "60", x, x, x, x, x, x}},
        {"limit of 0 contracts", zero_limit,
         {"A10801", "0850", prod, "600", "60", "0", "0", "0", "0", "9999", "0"},
         {"101/08/01", "08:50", prod, "600", "60", x, x, x, x, x, x}},
        {"a later decade", late,
         {"B40512", "0850", prod, "600", "60", "0", "0", "0", "0", "9999", "0"},
         {"114/05/12", "08:50", prod, "600", "60", x, x, x, x, x, x}},
    };
    for (const StoringCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ExamQuestion q = question_from_settings(c.settings);
        // mid(1) drops the seq, which the expected rows do not have. It is checked by itself on
        // the next line: a question made from settings has none until a list gives it its row
        // number.
        EXPECT_EQ(fields(q).mid(1), c.stored);
        EXPECT_TRUE(q.seq.isEmpty());
        EXPECT_EQ(texts(question_display_texts(q)), c.shown);
    }
}

// The last four digits are the month and day and what stands before them is the year, so a year of
// two digits, of three digits or with a letter all split correctly: "1100801" gives 110, 08 and
// 01. The random mark has no digits to split and is shown unchanged.
TEST(QuestionStoringTest, ShowsTheDatesOfTheServerAsTheyCome) {
    const std::pair<const char*, const char*> cases[] = {
        {"A10801", "101/08/01"}, {"930127", "93/01/27"}, {"1100801", "110/08/01"}, {"隨機", "隨機"}};
    for (const auto& [stored, shown] : cases) {
        ExamQuestion q = numbered(1);
        q.start_date = QString::fromUtf8(stored);
        EXPECT_EQ(question_display_texts(q)[0], QString::fromUtf8(shown)) << stored;
    }
}

// The dialog opened with the settings a question gives and closed with 確定 untouched.
ExamQuestion through_the_dialog(const ExamQuestion& q, PracticeSettings* opened = nullptr) {
    // Runs the whole circle: question to settings, settings to dialog boxes, boxes back to
    // settings, settings to question. When given, opened receives the settings as they were before
    // the boxes, so a test can check both ends of the trip.
    Result<PracticeSettings> filled = settings_for_authoring(q);
    EXPECT_TRUE(filled.ok());
    // The checks are EXPECT with a return of their own because the ASSERT macros need a function
    // returning void. The empty question returned here then fails the caller's comparison too.
    if (!filled) return {};
    if (opened) *opened = *filled;
    const SettingsBoxes boxes = open_settings_boxes(*filled, true);
    // The fixed date and the constant 0.5 take the place of inputs that would change from run to
    // run. For a random question the drawn date does not matter, since storing it gives the mark
    // again.
    const TakenSettings taken = take_settings_boxes(boxes, kToday, [] { return 0.5; });
    EXPECT_TRUE(taken.settings.has_value());
    return taken.settings ? question_from_settings(*taken.settings) : ExamQuestion{};
}

// The first question has each rule off and the second has each rule on, so both states of every
// switch are covered. The product text is split at the space into code and name.
TEST(QuestionDialogFillTest, GivesTheDialogWhatTheTeacherSet) {
    PracticeSettings s;
    s = *settings_for_authoring(question({"", "A10801", "0850", "TX5 台指期五分線", "600", "60", "0", "0", "0", "0", "9999", "0"}));
    // The dialog gets the year written out in digits, 101 for A1. Taking the boxes back has to
    // return to the letter form, which the round-trip test below checks.
    EXPECT_EQ(s.practice_date, "1010801");
    EXPECT_FALSE(s.practice_random_date);
    EXPECT_EQ(s.practice_time, "0850");
    EXPECT_EQ(s.practice_prod, "TX5");
    EXPECT_EQ(s.practice_prod_name, "台指期五分線");
    EXPECT_EQ(s.practice_pre_bars, 600);
    EXPECT_EQ(s.practice_trade_bars, 60);
    // The switched-off rules show the dialog's defaults in their boxes.
    EXPECT_FALSE(s.practice_max_on);
    EXPECT_EQ(s.practice_max_lots, 1);
    EXPECT_FALSE(s.practice_fee_on);
    EXPECT_EQ(s.practice_fee_points, 2);
    EXPECT_FALSE(s.practice_think_on);
    EXPECT_EQ(s.practice_think_secs, 180);
    EXPECT_FALSE(s.practice_end_on);
    EXPECT_EQ(s.practice_end_time, "1345");
    EXPECT_FALSE(s.practice_hide_dates);
    EXPECT_FALSE(s.practice_strategy_allowed);

    s = *settings_for_authoring(question({"", "隨機", "0930", "TX5 台指期五分線", "300", "40", "5", "1", "3", "30", "1300", "1"}));
    // The mark itself travels in practice_date, and opening the boxes turns it into the ticked
    // random box.
    EXPECT_EQ(s.practice_date, "隨機");
    EXPECT_EQ(open_settings_boxes(s, true).random_date, true);
    EXPECT_TRUE(s.practice_max_on);
    EXPECT_EQ(s.practice_max_lots, 5);
    EXPECT_TRUE(s.practice_fee_on);
    EXPECT_EQ(s.practice_fee_points, 3);
    EXPECT_TRUE(s.practice_think_on);
    EXPECT_EQ(s.practice_think_secs, 30);
    EXPECT_TRUE(s.practice_end_on);
    EXPECT_EQ(s.practice_end_time, "1300");
    EXPECT_TRUE(s.practice_hide_dates);
    EXPECT_TRUE(s.practice_strategy_allowed);
}

// The first two questions have the optional rules all off and all on. The last two have opposite
// switches for each rule, so one rule wrongly following another would show.
TEST(QuestionDialogFillTest, ComesBackUnchangedThroughTheDialog) {
    const QStringList cases[] = {
        {"", "A10801", "0850", "TX5 台指期五分線", "600", "60", "0", "0", "0", "0", "9999", "0"},
        {"", "930127", "0930", "TX5 台指期五分線", "300", "40", "5", "1", "3", "30", "1300", "1"},
        {"", "隨機", "1030", "TX5 台指期五分線", "100", "20", "0", "1", "0", "60", "9999", "1"},
        {"", "B40512", "0845", "TX5 台指期五分線", "50", "10", "2", "0", "1", "0", "1200", "0"},
    };
    for (const QStringList& c : cases) {
        SCOPED_TRACE(c.join(u' ').toStdString());
        EXPECT_EQ(fields(through_the_dialog(question(c))), c);
    }
}

TEST(QuestionDialogFillTest, TheNoneMarksReadBackAsNoRule) {
    // A limit of 0 contracts is stored as no limit; an end at 9999 as no fixed end.
    PracticeSettings s = design_settings();
    s.practice_max_on = true;
    s.practice_max_lots = 0;
    PracticeSettings opened;
    // The limit becomes "0" in the question, which reads back as a switched-off rule, so opened
    // has it off although s had it on. Storing it again gives "0" once more, and the trip is
    // stable from there.
    const ExamQuestion back = through_the_dialog(question_from_settings(s), &opened);
    EXPECT_FALSE(opened.practice_max_on);
    EXPECT_EQ(back.max_lots, "0");

    ExamQuestion q = question_from_settings(design_settings());
    q.end_time = QStringLiteral("9999");
    opened = *settings_for_authoring(q);
    EXPECT_FALSE(opened.practice_end_on);
    // 9999 is a mark and must not appear in the box as a time; the box gets the default 1345
    // instead.
    EXPECT_EQ(opened.practice_end_time, "1345");
}

// Walks over the numeric fields through pointers to members, so a further numeric field is covered
// by adding it to this list.
TEST(QuestionDialogFillTest, RefusesNumbersThatDoNotConvert) {
    for (QString ExamQuestion::*field : {&ExamQuestion::pre_bars, &ExamQuestion::trade_bars, &ExamQuestion::max_lots,
                                         &ExamQuestion::fee_points, &ExamQuestion::think_secs}) {
        // A new question for each field, so exactly one text is bad at a time and a refusal can
        // only come from that one.
        ExamQuestion q = question_from_settings(every_rule_on());
        q.*field = QStringLiteral("abc");
        const Result<PracticeSettings> s = settings_for_authoring(q);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error(), QString::fromUtf16(kBadQuestionMessage));
    }
}

// Starts every test with three rows whose pre_bars are "1", "2" and "3". Rows count from 1, and 0
// stands for no selection. The pre_bars stay with a question when it moves, while its seq follows
// the row, so order() shows where each question went.
class QuestionListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-filled list.
        for (int i = 1; i <= 3; ++i) ASSERT_TRUE(list.add(numbered(i)).ok());
    }
    // pre_bars of every row in order.
    QStringList order() const {
        QStringList rows;
        for (int r = 1; r <= list.count(); ++r) rows << list.question(r).pre_bars;
        return rows;
    }
    QuestionList list;
};

// The new question takes the next row and gets that row number as its seq; row 2 stays selected,
// so adding never shifts what the move and delete buttons act on.
TEST_F(QuestionListTest, AddsAtTheEndWithoutMovingTheSelection) {
    list.click(2);
    ASSERT_TRUE(list.add(numbered(4)).ok());
    EXPECT_EQ(order(), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(list.selected(), 2);
    EXPECT_EQ(list.question(4).seq, "4");
}

TEST_F(QuestionListTest, RefusesTheHundredAndFirstQuestion) {
    // Three rows exist already, so the loop starts at 4 and fills the list exactly to its capacity
    // of 100. The refused question must leave both the count and the last row as they were.
    for (int i = 4; i <= kQuestionCapacity; ++i) ASSERT_TRUE(list.add(numbered(i)).ok());
    const Status refused = list.add(numbered(101));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), QString::fromUtf16(kQuestionListFullMessage));
    EXPECT_EQ(list.count(), kQuestionCapacity);
    EXPECT_EQ(list.question(kQuestionCapacity).pre_bars, "100");
}

// A click selects a row, a click on the row already highlighted clears the selection, and so does
// a click below the last question. Row 1 is selected before the click on row 7 so that the
// clearing can be seen.
TEST_F(QuestionListTest, ClicksSelectAndDeselect) {
    list.click(2);
    EXPECT_EQ(list.selected_question(), 2);
    EXPECT_EQ(list.highlighted_row(), 2);
    list.click(3);
    EXPECT_EQ(list.highlighted_row(), 3);
    list.click(3);  // the highlighted row
    EXPECT_EQ(list.selected(), 0);
    EXPECT_EQ(list.highlighted_row(), 0);
    list.click(1);
    list.click(7);  // a blank row below the list
    EXPECT_EQ(list.selected(), 0);
    EXPECT_EQ(list.highlighted_row(), 0);
}

// A move swaps the question with its neighbour and the selection goes along, so repeated moves
// carry one question through the list. At either end the move returns false and changes nothing.
TEST_F(QuestionListTest, MovesTheSelectedQuestionWithItsSelection) {
    list.click(1);
    EXPECT_FALSE(list.move_up());
    EXPECT_TRUE(list.move_down());
    EXPECT_EQ(order(), QStringList({"2", "1", "3"}));
    EXPECT_EQ(list.selected(), 2);
    EXPECT_TRUE(list.move_down());
    EXPECT_EQ(order(), QStringList({"2", "3", "1"}));
    EXPECT_EQ(list.selected(), 3);
    EXPECT_FALSE(list.move_down());
    EXPECT_TRUE(list.move_up());
    EXPECT_EQ(order(), QStringList({"2", "1", "3"}));
    EXPECT_EQ(list.selected(), 2);
    // The seq is always the row.
    EXPECT_EQ(list.question(1).seq, "1");
    EXPECT_EQ(list.question(2).seq, "2");
}

// The selection keeps its row number, 2, and the question from row 3 slides into it, so deleting
// again would remove that one.
TEST_F(QuestionListTest, DeletingSelectsTheQuestionThatMovedUp) {
    list.click(2);
    EXPECT_TRUE(list.remove_selected());
    EXPECT_EQ(order(), QStringList({"1", "3"}));
    EXPECT_EQ(list.selected_question(), 2);
    EXPECT_EQ(list.question(2).pre_bars, "3");
}

// selected() is the raw number and may point past the end, here 3 with two rows left.
// selected_question() and highlighted_row() give 0 in that case. Code that acts on a question has
// to go by selected_question(), or it would index a row that is gone.
TEST_F(QuestionListTest, DeletingTheLastRowLeavesNothingSelectedUntilAClick) {
    list.click(3);
    EXPECT_TRUE(list.remove_selected());
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.selected(), 3);  // keeps its number, past the list
    EXPECT_EQ(list.selected_question(), 0);
    EXPECT_EQ(list.highlighted_row(), 0);
    EXPECT_FALSE(list.move_up());
    EXPECT_FALSE(list.move_down());
    EXPECT_FALSE(list.remove_selected());
    EXPECT_FALSE(preview_settings(list, design_settings()).has_value());
    EXPECT_EQ(order(), QStringList({"1", "2"}));
    list.click(3);  // the blank row where the question was
    EXPECT_EQ(list.selected(), 0);
    list.click(2);
    EXPECT_TRUE(list.move_up());
    EXPECT_EQ(order(), QStringList({"2", "1"}));
}

TEST_F(QuestionListTest, TheGridHasTwentyRowsAtLeastAndOneForEachQuestion) {
    // The count is one more than the larger of 20 and the number of questions: 0 and 20 questions
    // both give 21, and 21 questions give 22.
    EXPECT_EQ(QuestionList().grid_rows(), 21);
    for (int i = 4; i <= 20; ++i) ASSERT_TRUE(list.add(numbered(i)).ok());
    EXPECT_EQ(list.grid_rows(), 21);
    ASSERT_TRUE(list.add(numbered(21)).ok());
    EXPECT_EQ(list.grid_rows(), 22);
    EXPECT_EQ(list.grid_row(21)[0], "21");
    EXPECT_EQ(list.grid_row(21)[1], "101/08/01");
    // A row past the last question gives empty texts, one for each column. QStringList(n) builds a
    // list of n empty strings.
    EXPECT_EQ(texts(list.grid_row(22)), QStringList(kQuestionGridColumns));
}

// The preview takes just the date, time, product and the two bar counts from the question. The
// rules stay those of the current settings: the question limits to 5 lots, but the current limit
// of 7 has to survive.
TEST_F(QuestionListTest, PreviewsTheSelectedQuestionOnTopOfTheCurrentSettings) {
    EXPECT_FALSE(preview_settings(list, design_settings()).has_value());  // nothing selected
    ExamQuestion q = question_from_settings(every_rule_on());
    q.start_date = QStringLiteral("A10801");
    ASSERT_TRUE(list.replace(2, q));
    list.click(2);
    PracticeSettings current = design_settings();
    current.practice_max_on = true;
    current.practice_max_lots = 7;
    const auto shown = preview_settings(list, current);
    // There are two layers: the optional is empty when there is nothing to preview, and the Result
    // inside it tells whether the question's texts converted. Hence the double dereference below.
    ASSERT_TRUE(shown.has_value() && shown->ok());
    PracticeSettings expected = current;
    expected.practice_date = QStringLiteral("A10801");
    expected.practice_time = QStringLiteral("0930");
    expected.practice_prod = QStringLiteral("tx5");
    expected.practice_pre_bars = 300;
    expected.practice_trade_bars = 40;
    EXPECT_EQ(**shown, expected);

    // A random question has no date to show yet, so it gives no preview at all, the same answer as
    // with nothing selected.
    q.start_date = QString::fromUtf16(kRandomDateMark);
    ASSERT_TRUE(list.replace(2, q));
    EXPECT_FALSE(preview_settings(list, current).has_value());
}

// A test75.asp reply: the answer, the description and the questions' cells.
QByteArray test_page(const QString& answer, const QString& description, const QList<QStringList>& questions) {
    // The first table row holds the answer and the description, and each further row one question
    // with a cell per text. The texts go in unescaped, so they must not contain markup, and the
    // page is encoded as Big5, so each character must exist there.
    QString html = QStringLiteral("<html><table><tr><td>") + answer + QStringLiteral("</td><td>") + description +
                   QStringLiteral("</td></tr>\r\n");
    for (const QStringList& q : questions) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : q) html += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\r\n");
    }
    html += QStringLiteral("</table></html>");
    return *CodePage::big5().encode(html);
}

// One question as the server sends it, twelve cells in the order of fields(). The rules are all
// off, so tests vary just the seq, the pre_bars and sometimes the date.
QStringList served(const char* seq, const char* pre_bars, const char* start_date = "A10801") {
    return {QString::fromUtf8(seq), QString::fromUtf8(start_date), "0850", "TX5 台指期五分線", QString::fromUtf8(pre_bars),
            "60", "0", "0", "0", "0", "9999", "0"};
}

// Both bases on one server, so that the order of their requests shows.
class TestAuthoringModelTest : public ::testing::Test {
protected:
    TestAuthoringModelTest() {
        exam.teacher_id = QStringLiteral("T01");
        exam.exam_state = QString::fromUtf16(kExamLoggedIn);
    }
    void SetUp() override { ASSERT_TRUE(server.listening()); }

    // Gives a fresh setup each time, so a test can change a host before building its model. The
    // setup points at the fixture's exam and notifier and its callback captures the fixture, so a
    // model must not outlive the test.
    TestAuthoringModelSetup setup() {
        TestAuthoringModelSetup s;
        s.exam = &exam;
        s.hosts.base1 = server.base() + QStringLiteral("h1/");
        s.hosts.base2 = server.base() + QStringLiteral("h2/");
        s.notifier = &notifier;
        s.questions_loaded = [this](const QString& description) {
            loaded << description;
            messages_at_load = notifier.messages.size();
        };
        return s;
    }
    // Serving the same path again puts the new page in place of the old one; tests use this to
    // change a host's reply between two confirmations.
    void serve(const char* host, const FixturePage& page) {
        server.serve(QString::fromLatin1(host) + QStringLiteral("/test75.asp"), page);
    }
    QStringList prek_order(TestAuthoringModel& m) const {
        QStringList rows;
        for (int r = 1; r <= m.list().count(); ++r) rows << m.list().question(r).pre_bars;
        return rows;
    }
    // The keys of a request in order, with their decoded values.
    static QList<std::pair<QString, QString>> query(const QString& request) {
        // The query is split while still percent-encoded and each value is decoded afterwards. A
        // password such as p&ss therefore stays one value, because its & arrives as %26 and does
        // not split the pair.
        QList<std::pair<QString, QString>> keys;
        for (const QString& pair : request.section(u'?', 1).split(u'&')) {
            keys.append({pair.section(u'=', 0, 0), QUrl::fromPercentEncoding(pair.section(u'=', 1).toLatin1())});
        }
        return keys;
    }
    static QStringList key_names(const QString& request) {
        QStringList names;
        for (const auto& [k, v] : query(request)) names << k;
        return names;
    }
    // A missing key gives an empty string, just like a key with an empty value. Where that
    // matters, the test also checks key_names().
    static QString value(const QString& request, const char* key) {
        for (const auto& [k, v] : query(request))
            if (k == QLatin1String(key)) return v;
        return {};
    }

    ExamState exam;
    RecordingNotifier notifier;
    LoopbackHttpServer server;
    QStringList loaded;
    // Starts at a value no message count can have, so a 0 proves that questions_loaded ran, and
    // ran before the first message.
    qsizetype messages_at_load = -1;
};

// A reply of "create" with no questions confirms the test but must not clear the questions the
// teacher has already made, and questions_loaded is not called. Each base gets one request, base 1
// first.
TEST_F(TestAuthoringModelTest, ACreateWithoutQuestionsKeepsTheListAndConfirms) {
    serve("h1", FixturePage::ok(test_page("create", "", {})));
    serve("h2", FixturePage::ok(test_page("create", "", {})));
    TestAuthoringModel model(setup());
    ASSERT_TRUE(model.list().add(numbered(7)).ok());

    const auto done = model.confirm(QStringLiteral("期中考"), QStringLiteral("p&ss"));
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(done->confirmed);
    EXPECT_FALSE(done->loaded);
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_EQ(prek_order(model), QStringList({"7"}));
    EXPECT_EQ(exam.exam_state, QString::fromUtf16(kExamTestConfirmed));
    EXPECT_EQ(model.confirmed_test_id(), "期中考");
    EXPECT_EQ(notifier.messages, QStringList({QString::fromUtf16(kTestConfirmedMessage)}));
    EXPECT_EQ(notifier.captions, QStringList({QString()}));

    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_TRUE(server.requests[0].startsWith("h1/test75.asp?"));
    EXPECT_TRUE(server.requests[1].startsWith("h2/test75.asp?"));
    EXPECT_EQ(key_names(server.requests[0]), QStringList({"id", "testid", "pass", "NoCache", "dmp"}));
    EXPECT_EQ(value(server.requests[0], "id"), "T01");
    EXPECT_EQ(value(server.requests[0], "testid"), "期中考");
    EXPECT_EQ(value(server.requests[0], "pass"), "p&ss");
}

// Base 2 fails, so base 1's reply alone is enough to load and confirm. The two served questions
// replace the one in the list, and the selected row stays 1.
TEST_F(TestAuthoringModelTest, LoadsTheQuestionsIntoTheRowsTheirSeqNames) {
    serve("h1", FixturePage::ok(test_page("load", "第一次段考", {served("1", "11", "930127"), served("2", "12")})));
    serve("h2", FixturePage::error(500));
    TestAuthoringModel model(setup());
    ASSERT_TRUE(model.list().add(numbered(7)).ok());
    model.list().click(1);

    const auto done = model.confirm(QStringLiteral("X1"), QStringLiteral("pw"));
    ASSERT_TRUE(done && done->confirmed && done->loaded);
    EXPECT_EQ(done->description, "第一次段考");
    EXPECT_EQ(loaded, QStringList({"第一次段考"}));
    EXPECT_EQ(messages_at_load, 0);  // the list shows before the message
    EXPECT_EQ(prek_order(model), QStringList({"11", "12"}));
    EXPECT_EQ(model.list().selected(), 1);
    EXPECT_EQ(model.list().grid_row(1)[1], "93/01/27");
    EXPECT_EQ(model.list().grid_row(2)[1], "101/08/01");
    EXPECT_EQ(fields(model.list().question(2)), served("2", "12"));
}

// What the two bases answer and what must come of it. With refused_base1 set the model is given an
// address that refuses the connection, and the page in base1 is then not asked for.
struct ReplyCase {
    const char* name;
    FixturePage base1;
    FixturePage base2;
    bool refused_base1;
    bool confirmed;
    QStringList rows;  // pre_bars of the list afterwards ("7" kept)
};

// Base 2's reply is used only when it carries more questions than base 1's; a tie keeps base 1.
// With one against two, 2 > 1 gives rows 31 and 32. "Created" against "refused" is a tie at none,
// so base 1's answer counts and the test is confirmed.
TEST_F(TestAuthoringModelTest, UsesTheReplyWithMoreQuestions) {
    const FixturePage one = FixturePage::ok(test_page("load", "a", {served("1", "11")}));
    const FixturePage one_more = FixturePage::ok(test_page("load", "b", {served("1", "21")}));
    const FixturePage two = FixturePage::ok(test_page("load", "c", {served("1", "31"), served("2", "32")}));
    const FixturePage created = FixturePage::ok(test_page("create", "", {}));
    const FixturePage refusal = FixturePage::ok(test_page("error", "", {}));
    const ReplyCase cases[] = {
        {"equal counts keep base 1", one, one_more, false, true, {"11"}},
        {"base 2 carries more", one, two, false, true, {"31", "32"}},
        {"base 2 carries fewer", two, one, false, true, {"31", "32"}},
        {"base 1 failed, base 2 loaded", FixturePage::error(500), two, false, true, {"31", "32"}},
        {"base 1 refused the connection", one, one, true, true, {"11"}},
        {"base 1 created, base 2 refused", created, refusal, false, true, {"7"}},
        {"both refused", refusal, refusal, false, false, {"7"}},
        {"both failed", FixturePage::error(500), FixturePage::closed(), false, false, {"7"}},
        {"refused with questions", FixturePage::ok(test_page("no", "x", {served("1", "41")})), refusal, false, false,
         {"41"}},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.clear();
        // The cases share one exam, and a confirmed case leaves its state changed, so the state is
        // set back before each.
        exam.exam_state = QString::fromUtf16(kExamLoggedIn);
        serve("h1", c.base1);
        serve("h2", c.base2);
        TestAuthoringModelSetup s = setup();
        if (c.refused_base1) s.hosts.base1 = LoopbackHttpServer::refused_base();
        TestAuthoringModel model(s);
        ASSERT_TRUE(model.list().add(numbered(7)).ok());
        const auto done = model.confirm(QStringLiteral("X1"), QStringLiteral("pw"));
        ASSERT_TRUE(done.has_value());
        EXPECT_EQ(done->confirmed, c.confirmed);
        EXPECT_EQ(prek_order(model), c.rows);
        EXPECT_EQ(notifier.messages.value(0),
                  QString::fromUtf16(c.confirmed ? kTestConfirmedMessage : kTestRefusedMessage));
        EXPECT_EQ(exam.exam_state,
                  QString::fromUtf16(c.confirmed ? kExamTestConfirmed : kExamLoggedIn));
        EXPECT_EQ(model.confirmed(), c.confirmed);
    }
}

// The second confirmation is refused by one base and fails at the other. The id stays "A1", the
// test that later savings go to, and not the one typed last.
TEST_F(TestAuthoringModelTest, AFailedConfirmationLeavesTheEarlierOneInForce) {
    serve("h1", FixturePage::ok(test_page("create", "", {})));
    serve("h2", FixturePage::ok(test_page("create", "", {})));
    TestAuthoringModel model(setup());
    ASSERT_TRUE(model.confirm(QStringLiteral("A1"), QStringLiteral("pw"))->confirmed);
    serve("h1", FixturePage::ok(test_page("error", "", {})));
    serve("h2", FixturePage::error(500));
    EXPECT_FALSE(model.confirm(QStringLiteral("B2"), QStringLiteral("pw"))->confirmed);
    EXPECT_EQ(model.confirmed_test_id(), "A1");
}

// Seqs must lie within 1 to 100. The questions with 0 and 101 are skipped, the others still load,
// and the skipped seqs are named in one message shown before the confirmation.
TEST_F(TestAuthoringModelTest, RefusesSeqsOutsideTheList) {
    serve("h1", FixturePage::ok(test_page("load", "d", {served("1", "11"), served("0", "10"), served("101", "99"),
                                                        served("2", "12")})));
    serve("h2", FixturePage::error(500));
    TestAuthoringModel model(setup());
    const auto done = model.confirm(QStringLiteral("X1"), QStringLiteral("pw"));
    ASSERT_TRUE(done && done->confirmed);
    EXPECT_EQ(prek_order(model), QStringList({"11", "12"}));
    EXPECT_EQ(notifier.messages, QStringList({QString::fromUtf16(kBadSeqMessage) + QStringLiteral("0、101"),
                                              QString::fromUtf16(kTestConfirmedMessage)}));
}

// 10 000 questions are far more cells than the window holds: it says so, and takes nothing of it.
TEST_F(TestAuthoringModelTest, ATestOfTenThousandQuestionsSaysItHasMoreThanTheWindowTakes) {
    QList<QStringList> questions;
    for (int i = 1; i <= 10000; ++i) questions << served(QByteArray::number(i).constData(), "11");
    // Both bases serve the same oversized page, so neither can supply a usable reply. Although the
    // answer is "load", nothing is loaded or confirmed, and the notice about the size appears
    // once, not once per base.
    const QByteArray huge = test_page("load", "d", questions);
    serve("h1", FixturePage::ok(huge));
    serve("h2", FixturePage::ok(huge));
    TestAuthoringModel model(setup());
    ASSERT_TRUE(model.list().add(numbered(7)).ok());
    const auto done = model.confirm(QStringLiteral("X1"), QStringLiteral("pw"));
    ASSERT_TRUE(done.has_value());
    EXPECT_FALSE(done->confirmed);
    EXPECT_FALSE(done->loaded);
    EXPECT_EQ(prek_order(model), QStringList({"7"}));
    EXPECT_EQ(notifier.messages, QStringList({"此測驗的考題過多（遠超過本視窗可處理的 100 題），未能讀取!!",
                                              QString::fromUtf16(kTestRefusedMessage)}));
}

// The seq is the row a question goes into, not its place in the reply. Seqs 1 and 3 make a list of
// three with an empty question in row 2.
TEST_F(TestAuthoringModelTest, TheLastSeqReadSetsTheCount) {
    serve("h1", FixturePage::ok(test_page("load", "d", {served("1", "11"), served("3", "13")})));
    serve("h2", FixturePage::error(500));
    TestAuthoringModel model(setup());
    ASSERT_TRUE(model.confirm(QStringLiteral("X1"), QStringLiteral("pw"))->loaded);
    EXPECT_EQ(prek_order(model), QStringList({"11", "", "13"}));
}

// A question with 11 cells in place of 12 is left out whole, not filled up with blanks. The
// teacher is told first, and the confirmation still goes through with the rest.
TEST_F(TestAuthoringModelTest, DropsAQuestionCutShort) {
    QStringList cut = served("2", "12");
    cut.removeLast();
    serve("h1", FixturePage::ok(test_page("load", "d", {served("1", "11"), cut})));
    serve("h2", FixturePage::error(500));
    TestAuthoringModel model(setup());
    ASSERT_TRUE(model.confirm(QStringLiteral("X1"), QStringLiteral("pw"))->confirmed);
    EXPECT_EQ(prek_order(model), QStringList({"11"}));
    EXPECT_EQ(notifier.messages.value(0), QString::fromUtf16(kPartQuestionMessage));
}

TEST_F(TestAuthoringModelTest, ASecondConfirmationWhileOneWaitsDoesNothing) {
    // The delay keeps the first confirmation waiting after its request has arrived, which leaves
    // time for the calls made from inside the wait.
    serve("h1", FixturePage::slow(test_page("create", "", {}), 300));
    serve("h2", FixturePage::ok(test_page("create", "", {})));
    TestAuthoringModel model(setup());
    // The outer optional tells whether the second call was made at all, the inner one what it
    // returned. Without the outer layer, a call that never ran would look like a call that was
    // turned away.
    std::optional<std::optional<TestAuthoringModel::Confirmation>> second;
    RunWhen during([&] { return !server.requests.isEmpty(); },
                   [&] {
                       second = model.confirm(QStringLiteral("X2"), QStringLiteral("pw"));
                       EXPECT_FALSE(model.save(QString(), {}));
                   });
    ASSERT_TRUE(model.confirm(QStringLiteral("X1"), QStringLiteral("pw"))->confirmed);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->has_value());
    // Two requests in all, one for each base from the first confirmation: the second confirmation
    // and the save sent nothing.
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_EQ(model.confirmed_test_id(), "X1");
}

TEST_F(TestAuthoringModelTest, GoingDuringTheWaitEndsTheConfirmation) {
    serve("h1", FixturePage::slow(test_page("create", "", {}), 300));
    serve("h2", FixturePage::ok(test_page("create", "", {})));
    // On the heap because it is deleted while its own confirm() is still waiting. After the wait
    // confirm() may not touch any member and returns an empty optional. The pointer is dangling
    // from then on, so the checks below use just the fixture.
    auto* model = new TestAuthoringModel(setup());
    RunWhen during([&] { return !server.requests.isEmpty(); }, [&] { delete model; });
    EXPECT_FALSE(model->confirm(QStringLiteral("X1"), QStringLiteral("pw")).has_value());
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_EQ(exam.exam_state, QString::fromUtf16(kExamLoggedIn));
}

// Both hosts accept the test and take each saved question by default; a test that needs a failing
// or slow host serves another page over these.
class TestSavingTest : public TestAuthoringModelTest {
protected:
    void SetUp() override {
        TestAuthoringModelTest::SetUp();
        serve("h1", FixturePage::ok(test_page("create", "", {})));
        serve("h2", FixturePage::ok(test_page("create", "", {})));
        server.serve("h1/test76.asp", FixturePage::ok("<html>ok</html>"));
        server.serve("h2/test76.asp", FixturePage::ok("<html>ok</html>"));
    }
    // Confirms, then clears the requests and messages so that a test counts only what the saving
    // does. A failed ASSERT in here leaves just this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void confirm(TestAuthoringModel& m) {
        ASSERT_TRUE(m.confirm(QStringLiteral("期中考"), QStringLiteral("pw"))->confirmed);
        server.requests.clear();
        notifier.clear();
    }
    QStringList progress;
};

// Each question goes to base 1 and then base 2 before the next one starts, so two questions make
// four requests: indexes 0 and 1 are question 1, 2 and 3 are question 2. Only the last question
// carries the description in ps and Y in eod.
TEST_F(TestSavingTest, SendsEveryQuestionToBothBasesWithTheDescriptionOnTheLast) {
    TestAuthoringModel model(setup());
    ASSERT_TRUE(model.list().add(question_from_settings(every_rule_on())).ok());
    ASSERT_TRUE(model.list().add(numbered(8)).ok());
    ASSERT_NO_FATAL_FAILURE(confirm(model));

    ASSERT_TRUE(model.save(QStringLiteral("期中考 說明"), [this](const QString& t) { progress << t; }));
    ASSERT_EQ(server.requests.size(), 4);
    const QStringList hosts = {"h1/", "h2/", "h1/", "h2/"};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(server.requests[i].startsWith(hosts[i] + "test76.asp?")) << i;
    const QStringList keys = {"id",   "testid", "seq",   "stdte", "sttme",  "prod", "prek", "trdk", "maxq",
                              "hidek", "pertrd", "think", "endtme", "prgexe", "ps",  "eod",  "NoCache", "dmp"};
    for (const QString& r : server.requests) EXPECT_EQ(key_names(r), keys);

    const QString& first = server.requests[0];
    EXPECT_EQ(value(first, "id"), "T01");
    EXPECT_EQ(value(first, "testid"), "期中考");
    QStringList sent;
    for (const char* k : {"seq", "stdte", "sttme", "prod", "prek", "trdk", "maxq", "hidek", "pertrd", "think", "endtme",
                          "prgexe"})
        sent << value(first, k);
    EXPECT_EQ(sent, QStringList({"1", "930127", "0930", "TX5 台指期五分線", "300", "40", "5", "1", "3", "30", "1300", "1"}));
    EXPECT_EQ(value(first, "ps"), "");
    EXPECT_EQ(value(first, "eod"), "N");
    // Both bases must get the same data. The comparison stops before NoCache, whose value need not
    // be the same in two requests.
    EXPECT_EQ(server.requests[1].section(u'?', 1).section(QStringLiteral("&NoCache"), 0, 0),
              first.section(u'?', 1).section(QStringLiteral("&NoCache"), 0, 0));

    const QString& last = server.requests[2];
    EXPECT_EQ(value(last, "seq"), "2");
    EXPECT_EQ(value(last, "prek"), "8");
    EXPECT_EQ(value(last, "ps"), "期中考 說明");
    EXPECT_EQ(value(last, "eod"), "Y");
    EXPECT_EQ(value(server.requests[3], "eod"), "Y");

    // The empty text at the end clears the progress line once the saving is over.
    EXPECT_EQ(progress, QStringList({"正在儲存 1/2 資料..", "正在儲存 2/2 資料..", ""}));
    EXPECT_EQ(notifier.messages, QStringList({QString::fromUtf16(kSaveDoneMessage)}));
}

TEST_F(TestSavingTest, TheOrderOfTheGridIsTheOrderSaved) {
    TestAuthoringModel model(setup());
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(model.list().add(numbered(i)).ok());
    model.list().click(3);
    ASSERT_TRUE(model.list().move_up());
    ASSERT_NO_FATAL_FAILURE(confirm(model));
    ASSERT_TRUE(model.save(QString(), {}));
    QStringList rows;
    // Steps by two to read base 1's request for each question and skip the copy sent to base 2.
    // Moving row 3 up gives 1, 3, 2, so seq 2 carries pre_bars 3.
    for (int i = 0; i < server.requests.size(); i += 2)
        rows << value(server.requests[i], "seq") + u':' + value(server.requests[i], "prek");
    EXPECT_EQ(rows, QStringList({"1:1", "2:3", "3:2"}));
}

TEST_F(TestSavingTest, NamesTheQuestionsAHostDidNotTake) {
    server.serve("h2/test76.asp", FixturePage::error(500));
    TestAuthoringModel model(setup());
    for (int i = 1; i <= 2; ++i) ASSERT_TRUE(model.list().add(numbered(i)).ok());
    ASSERT_NO_FATAL_FAILURE(confirm(model));
    // save() returns true even though a host failed: the result says that the saving ran, and the
    // message says what was not taken, per host and by question number.
    ASSERT_TRUE(model.save(QString(), [this](const QString& t) { progress << t; }));
    EXPECT_EQ(server.requests.size(), 4);  // base 2 failing does not stop the saving
    EXPECT_EQ(notifier.messages,
              QStringList({QString::fromUtf16(kSaveFailedMessage) + QStringLiteral("\n第二主機: 第 1、2 題")}));
    EXPECT_EQ(progress.value(progress.size() - 1), "");

    notifier.clear();
    server.serve("h2/test76.asp", FixturePage::ok("<html>ok</html>"));
    TestAuthoringModelSetup s = setup();
    // The same for base 1, this time with a refused connection instead of an error page. Base 2
    // takes the question, so only the first host is named.
    s.hosts.base1 = LoopbackHttpServer::refused_base();
    TestAuthoringModel other(s);
    ASSERT_TRUE(other.list().add(numbered(1)).ok());
    ASSERT_TRUE(other.save(QString(), {}));
    EXPECT_EQ(notifier.messages,
              QStringList({QString::fromUtf16(kSaveFailedMessage) + QStringLiteral("\n第一主機: 第 1 題")}));
}

// With nothing to send, the progress line is still cleared and the saving still reports that it is
// done.
TEST_F(TestSavingTest, SavingNoQuestionsSendsNothingAndIsDone) {
    TestAuthoringModel model(setup());
    ASSERT_NO_FATAL_FAILURE(confirm(model));
    ASSERT_TRUE(model.save(QStringLiteral("說明"), [this](const QString& t) { progress << t; }));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(progress, QStringList({""}));
    EXPECT_EQ(notifier.messages, QStringList({QString::fromUtf16(kSaveDoneMessage)}));
}

// The saving works on a copy taken at the start. Row 1 is deleted while its first request waits,
// yet four requests go out and question 2 still follows with Y in eod. Reading the live list would
// lose count after the deletion.
TEST_F(TestSavingTest, SavesWhatTheListHeldAtTheClick) {
    server.serve("h1/test76.asp", FixturePage::slow("<html>ok</html>", 200));
    TestAuthoringModel model(setup());
    for (int i = 1; i <= 2; ++i) ASSERT_TRUE(model.list().add(numbered(i)).ok());
    ASSERT_NO_FATAL_FAILURE(confirm(model));
    // The condition relies on confirm() having emptied the requests; otherwise it would hold
    // before the saving had sent anything.
    RunWhen during([&] { return !server.requests.isEmpty(); }, [&] {
        model.list().click(1);
        EXPECT_TRUE(model.list().remove_selected());
    });
    ASSERT_TRUE(model.save(QString(), {}));
    ASSERT_EQ(server.requests.size(), 4);
    EXPECT_EQ(value(server.requests[2], "prek"), "2");
    EXPECT_EQ(value(server.requests[2], "eod"), "Y");
}

}  // namespace question_list_test
