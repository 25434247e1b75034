/*
 * Checks the conversions between typed text and the settings record, without widgets. Box texts go
 * through take_settings_boxes, which yields either settings or a refusal naming the box and its
 * message; open_settings_boxes goes the other way and may empty the record it is given. An exam
 * question fills the same kind of record through settings_from_question, with rules of its own.
 * Today's date and the random fractions are passed in, so drawn dates are repeatable. Most tables
 * change one field of a working input and the matching field of the expected record.
 */
#include "practice/practice_settings.h"

#include "common/roc_date.h"
#include "support/qt_printers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QList>
#include <functional>

namespace kavo {
namespace {

const QDate kToday(2026, 12, 17);  // ROC 1151217, a Thursday

// The fractions a test draws, in turn.
Fractions fixed(QList<double> values) {
    // The list is shared, so copies of the returned function take from one queue instead of each
    // starting over. It must hold as many values as are drawn, three for a date, because takeFirst
    // needs a non-empty list.
    auto left = std::make_shared<QList<double>>(std::move(values));
    return [left] { return left->takeFirst(); };
}
// For inputs whose date is given. A draw marks the test as failed, and the returned 0.0 merely
// lets the code under test run on.
Fractions never() {
    return [] {
        ADD_FAILURE() << "a fraction was drawn";
        return 0.0;
    };
}

PracticeSettings taken(const SettingsBoxes& boxes, const Fractions& fractions = never()) {
    const TakenSettings t = take_settings_boxes(boxes, kToday, fractions);
    // The message is streamed when the expectation fails, that is when a refusal exists, so it is
    // not dereferenced otherwise. After a refusal the default record is returned, and the caller's
    // comparison goes on from there.
    EXPECT_FALSE(t.refusal) << t.refusal->message.toStdString();
    return t.settings.value_or(PracticeSettings{});
}

TEST(PracticeSettingsBoxes, DesignValuesGiveTheDefaultScenario) {
    // The switches stay off, yet the seconds and the lots are recorded. The fee differs: its box
    // holds 2 by design, but the points remain at their default while the fee is off.
    PracticeSettings expected;
    expected.practice_date = QStringLiteral("A10801");
    expected.practice_time = QStringLiteral("0850");
    expected.practice_prod = QStringLiteral("tx5");
    expected.practice_prod_name = u("台指期五分線");
    expected.practice_pre_bars = 600;
    expected.practice_trade_bars = 60;
    expected.practice_think_secs = 180;
    expected.practice_end_time = QStringLiteral("1345");
    expected.practice_max_lots = 1;
    EXPECT_EQ(taken(SettingsBoxes{}), expected);
}

TEST(PracticeSettingsBoxes, BoxesConvertAsTaken) {
    struct Case {
        const char* what;
        std::function<void(SettingsBoxes&)> type;
        std::function<void(PracticeSettings&)> expect;
    };
    // The stored date has six characters. From year 100 the tens of the year become a letter, A
    // for 10 and B for 11: 1151216 is year 115, so B5 and then 1216. Year 99 fits as it is.
    const Case cases[] = {
        {"year 101 in the letter form", [](SettingsBoxes& b) { b.day = "1010801"; },
         [](PracticeSettings& s) { s.practice_date = "A10801"; }},
        {"year 110 in its own decade letter", [](SettingsBoxes& b) { b.day = "1100801"; },
         [](PracticeSettings& s) { s.practice_date = "B00801"; }},
        {"year 99 unchanged", [](SettingsBoxes& b) { b.day = "990801"; },
         [](PracticeSettings& s) { s.practice_date = "990801"; }},
        {"yesterday passes", [](SettingsBoxes& b) { b.day = "1151216"; },
         [](PracticeSettings& s) { s.practice_date = "B51216"; }},
        {"time padded to four digits", [](SettingsBoxes& b) { b.time = "850"; },
         [](PracticeSettings& s) { s.practice_time = "0850"; }},
        {"zero and negative bar counts as typed",
         [](SettingsBoxes& b) {
             // Zero and negative numbers convert, whereas an empty box is refused in the next
             // test.
             b.pre_bars = "0";
             b.trade_bars = "-5";
         },
         [](PracticeSettings& s) {
             s.practice_pre_bars = 0;
             s.practice_trade_bars = -5;
         }},
        {"a count past 16 bits still fits its 32", [](SettingsBoxes& b) { b.pre_bars = "40000"; },
         [](PracticeSettings& s) { s.practice_pre_bars = 40000; }},
        {"fee off: letters in its box are not read",
         [](SettingsBoxes& b) {
             b.fee_on = false;
             // The same text is refused once the fee is on, so the switch decides whether the box
             // is read.
             b.fee_points = "abc";
         },
         [](PracticeSettings&) {}},
        {"fee on",
         [](SettingsBoxes& b) {
             b.fee_on = true;
             b.fee_points = "3";
         },
         [](PracticeSettings& s) {
             s.practice_fee_on = true;
             s.practice_fee_points = 3;
         }},
        {"thinking off keeps the seconds", [](SettingsBoxes& b) { b.think_secs = "45"; },
         [](PracticeSettings& s) { s.practice_think_secs = 45; }},
        {"limit off keeps the lots", [](SettingsBoxes& b) { b.max_lots = "4"; },
         [](PracticeSettings& s) { s.practice_max_lots = 4; }},
        {"every switch on",
         [](SettingsBoxes& b) {
             // The fee has its own cases, and a random date is left out because it would draw
             // fractions, which taken() reports as a failure by default.
             b.max_on = b.hide_dates = b.think_on = b.end_on = b.strategy_allowed = true;
             b.end_time = "1300";
         },
         [](PracticeSettings& s) {
             s.practice_max_on = s.practice_hide_dates = s.practice_think_on = s.practice_end_on =
                 s.practice_strategy_allowed = true;
             s.practice_end_time = "1300";
         }},
        {"end time taken as typed", [](SettingsBoxes& b) { b.end_time = "abc"; },
         [](PracticeSettings& s) { s.practice_end_time = "abc"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsBoxes boxes;
        c.type(boxes);
        // The expected record starts from the converted design values, so a case states just its
        // difference, and an unwanted change in another field still fails.
        PracticeSettings expected = taken(SettingsBoxes{});
        c.expect(expected);
        EXPECT_EQ(taken(boxes), expected);
    }
}

TEST(PracticeSettingsBoxes, ABoxThatDoesNotConvertKeepsNothing) {
    struct Case {
        const char* what;
        std::function<void(SettingsBoxes&)> type;
        SettingsBox box;
        const char* message;
    };
    // The letter form is what the record stores, but typing it is refused. Digits alone are not
    // enough either: 1010231 names 31 February and 0875 has 75 minutes. The limit is read even
    // when unticked, unlike the fee. 40000 is too large for the seconds, though the lead-in bars
    // accept it.
    const Case cases[] = {
        {"today", [](SettingsBoxes& b) { b.day = "1151217"; }, SettingsBox::Day, "日期請勿超過今天!!"},
        {"after today", [](SettingsBoxes& b) { b.day = "1160101"; }, SettingsBox::Day, "日期請勿超過今天!!"},
        {"letters in the date", [](SettingsBoxes& b) { b.day = "101O801"; }, SettingsBox::Day, "日期格式錯誤!!"},
        {"no such day", [](SettingsBoxes& b) { b.day = "1010231"; }, SettingsBox::Day, "日期格式錯誤!!"},
        {"letter form typed", [](SettingsBoxes& b) { b.day = "A10801"; }, SettingsBox::Day, "日期格式錯誤!!"},
        {"letters in the time", [](SettingsBoxes& b) { b.time = "8:50"; }, SettingsBox::Time, "時間格式錯誤!!"},
        {"no such time", [](SettingsBoxes& b) { b.time = "0875"; }, SettingsBox::Time, "時間格式錯誤!!"},
        {"letters in the lead-in", [](SettingsBoxes& b) { b.pre_bars = "6OO"; }, SettingsBox::PreBars,
         "資料有誤，請再詳細檢查!!"},
        {"empty bars to trade", [](SettingsBoxes& b) { b.trade_bars = ""; }, SettingsBox::TradeBars,
         "資料有誤，請再詳細檢查!!"},
        {"seconds past 16 bits", [](SettingsBoxes& b) { b.think_secs = "40000"; }, SettingsBox::ThinkSecs,
         "資料有誤，請再詳細檢查!!"},
        {"limit letters with its box unticked", [](SettingsBoxes& b) { b.max_lots = "x"; }, SettingsBox::MaxLots,
         "資料有誤，請再詳細檢查!!"},
        {"fee letters with its box ticked",
         [](SettingsBoxes& b) {
             b.fee_on = true;
             b.fee_points = "abc";
         },
         SettingsBox::FeePoints, "資料有誤，請再詳細檢查!!"},
        {"a switched-on end no bar can reach",
         [](SettingsBoxes& b) {
             // With the fixed end off, the same text is stored as typed; switching it on makes a
             // usable time necessary.
             b.end_on = true;
             b.end_time = "abc";
         },
         SettingsBox::EndTime, "資料有誤，請再詳細檢查!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsBoxes boxes;
        c.type(boxes);
        const TakenSettings t = take_settings_boxes(boxes, kToday, never());
        EXPECT_FALSE(t.settings);
        // The refusal carries the box so that the dialog knows where to put the focus. The extra
        // parentheses keep the comma inside the braces from splitting the macro's arguments.
        EXPECT_EQ(t.refusal, (BoxRefusal{c.box, u(c.message)}));
    }
}

// These checks return the same refusals as taking the boxes does, and nullopt when the text
// passes. Yesterday is the latest day accepted, and 905 passes without being padded.
TEST(PracticeSettingsBoxes, LeavingTheDateAndTimeBoxes) {
    EXPECT_EQ(check_day_box("1151217", kToday), (BoxRefusal{SettingsBox::Day, u("日期請勿超過今天!!")}));
    EXPECT_EQ(check_day_box("abc", kToday), (BoxRefusal{SettingsBox::Day, u("日期格式錯誤!!")}));
    EXPECT_EQ(check_day_box("1151216", kToday), std::nullopt);
    EXPECT_EQ(check_time_box("x"), (BoxRefusal{SettingsBox::Time, u("時間格式錯誤!!")}));
    EXPECT_EQ(check_time_box("905"), std::nullopt);
}

TEST(PracticeSettingsBoxes, RandomDateIgnoresTheDateBox) {
    SettingsBoxes boxes;
    boxes.random_date = true;
    // This text would be refused if it were read, so getting settings back shows that the tick
    // takes precedence.
    boxes.day = "not a date";
    // 90 + 0.5 x 26 = 103; month 1 + 3 = 4; day 1 + 14 = 15: Tuesday 1030415.
    const PracticeSettings s = taken(boxes, fixed({0.5, 0.25, 0.49}));
    EXPECT_EQ(s.practice_date, "A30415");
    EXPECT_TRUE(s.practice_random_date);
    EXPECT_FALSE(taken(SettingsBoxes{}).practice_random_date);
}

TEST(PracticeSettingsBoxes, RandomDatesAreWeekdaysBeforeToday) {
    struct Case {
        // The fractions choose the year, the month and the day, in that order.
        double r1, r2, r3;
        const char* date;
    };
    // The year is 90 plus the whole part of r1 x 26, for years 90 to 115; the month is 1 plus that
    // of r2 x 12, the day 1 plus that of r3 x 30. For 0.99, 0.95, 0.5 that is 115, 12 and 16. A
    // day missing from the month is cut to its last, a date not before today moves back a year,
    // and a weekend moves back to Friday.
    const Case cases[] = {
        {0.0, 0.0, 0.0, "900101"},       // the earliest draw, a Monday
        {0.5, 0.1, 0.99, "1030228"},     // 30 February: the month's last day, a Friday
        {0.99, 0.99, 0.99, "1141230"},   // 1151230 is not before today: a year back, Tuesday
        {0.99, 0.95, 0.5, "1151216"},    // yesterday stays
        {0.5, 0.0, 0.1, "1030103"},      // Saturday 1030104 goes back to Friday
        {0.5, 0.0, 0.15, "1030103"},     // Sunday 1030105 too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const QString drawn = draw_random_date(kToday, fixed({c.r1, c.r2, c.r3}));
        // The draw returns plain digits; the letter form appears when the date is put into the
        // settings.
        EXPECT_EQ(drawn, c.date);
        // Reading the text back into a calendar date tests the rules themselves, apart from the
        // expected strings. dayOfWeek counts from Monday as 1, so 5 is Friday.
        const std::optional<int> number = roc_date_from_text(drawn);
        ASSERT_TRUE(number);
        const QDate day = roc_to_gregorian(*roc_date_from_number(*number));
        EXPECT_LE(day.dayOfWeek(), 5);
        EXPECT_LT(day, kToday);
    }
}

TEST(PracticeSettingsBoxes, OpeningShowsOrClearsTheSettings) {
    PracticeSettings s = taken(SettingsBoxes{});
    s.practice_date = "B00801";
    s.practice_time = "0915";
    s.practice_max_on = true;
    s.practice_max_lots = 3;
    s.practice_end_on = true;
    s.practice_end_time = "1300";

    // Opening takes the record by reference and may empty it, so a copy is passed and s remains
    // for comparison.
    PracticeSettings kept = s;
    SettingsBoxes expected;
    expected.day = "1100801";
    expected.time = "0915";
    expected.max_on = true;
    expected.max_lots = "3";
    expected.end_on = true;
    expected.end_time = "1300";
    expected.fee_points = "0";  // a fee switched off is kept as 0
    EXPECT_EQ(open_settings_boxes(kept, true), expected);
    EXPECT_EQ(kept, s);

    // The text in the date field is enough to tick the random date. The day box then gets its
    // design value, as this text is no date to show.
    kept.practice_date = u("隨機");
    const SettingsBoxes random = open_settings_boxes(kept, true);
    EXPECT_TRUE(random.random_date);
    EXPECT_EQ(random.day, "1010801");

    // Cancelled afterwards, the emptied settings start no scenario.
    EXPECT_EQ(open_settings_boxes(kept, false), SettingsBoxes{});
    // Opening without keeping empties the caller's record as well as returning the design values.
    EXPECT_EQ(kept, PracticeSettings{});
}

ExamQuestion question() {
    // Filled by position, so the order must follow the fields of ExamQuestion. Limit, fee,
    // countdown and fixed end are all switched on here, which lets a later case turn off one at a
    // time.
    return {"1", "A10801", "850", u("TX5 台指期五分線"), "600", "60", "2", "1", "3", "120", "1330", "1"};
}

TEST(ExamQuestionFilling, FieldsGoIntoTheSettings) {
    PracticeSettings expected;
    // Unlike the day box, a question may give its date in letter form. The time 850 is padded.
    expected.practice_date = "A10801";
    expected.practice_time = "0850";
    // The product field holds code and name in one text: the part before the space becomes the
    // code in lower case, the rest the name.
    expected.practice_prod = "tx5";
    expected.practice_prod_name = u("台指期五分線");
    expected.practice_pre_bars = 600;
    expected.practice_trade_bars = 60;
    expected.practice_max_on = true;
    // A question has no separate switches for limit, fee, countdown and end. A value other than
    // the one for none turns the switch on and is stored with it.
    expected.practice_max_lots = 2;
    expected.practice_hide_dates = true;
    expected.practice_fee_on = true;
    expected.practice_fee_points = 3;
    expected.practice_think_on = true;
    expected.practice_think_secs = 120;
    expected.practice_end_on = true;
    expected.practice_end_time = "1330";
    expected.practice_strategy_allowed = true;

    const Result<PracticeSettings> filled = settings_from_question(question(), kToday, never());
    ASSERT_TRUE(filled) << filled.error().toStdString();
    EXPECT_EQ(*filled, expected);
}

TEST(ExamQuestionFilling, NoneValuesAndDates) {
    struct Case {
        const char* what;
        std::function<void(ExamQuestion&)> set;
        std::function<void(PracticeSettings&)> expect;
    };
    // The value for none is 0 for lots, fee and seconds and 9999 for the end time. It is not
    // copied into the record: lots become 10, seconds 999 and the end 1345, while the fee stays 0.
    // Digit dates are turned into letter form from year 100, so 1010801 gives the same A10801 as
    // the base question.
    const Case cases[] = {
        {"no limit", [](ExamQuestion& q) { q.max_lots = "0"; },
         [](PracticeSettings& s) {
             s.practice_max_on = false;
             s.practice_max_lots = 10;
         }},
        {"no fee", [](ExamQuestion& q) { q.fee_points = "0"; },
         [](PracticeSettings& s) {
             s.practice_fee_on = false;
             s.practice_fee_points = 0;
         }},
        {"no countdown", [](ExamQuestion& q) { q.think_secs = "0"; },
         [](PracticeSettings& s) {
             s.practice_think_on = false;
             s.practice_think_secs = 999;
         }},
        {"no fixed end", [](ExamQuestion& q) { q.end_time = "9999"; },
         [](PracticeSettings& s) {
             s.practice_end_on = false;
             s.practice_end_time = "1345";
         }},
        {"dates shown, no strategies",
         [](ExamQuestion& q) {
             q.hide_dates = "0";
             q.strategy_allowed = "0";
         },
         [](PracticeSettings& s) { s.practice_hide_dates = s.practice_strategy_allowed = false; }},
        {"seven digits from year 110", [](ExamQuestion& q) { q.start_date = "1100801"; },
         [](PracticeSettings& s) { s.practice_date = "B00801"; }},
        {"a digit date of the A years", [](ExamQuestion& q) { q.start_date = "1010801"; }, [](PracticeSettings&) {}},
        {"six digits", [](ExamQuestion& q) { q.start_date = "930127"; },
         [](PracticeSettings& s) { s.practice_date = "930127"; }},
        {"end time padded", [](ExamQuestion& q) { q.end_time = "905"; },
         [](PracticeSettings& s) { s.practice_end_time = "0905"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExamQuestion q = question();
        c.set(q);
        // The base question is converted again for each case, so the expected record holds its
        // values until the case changes them.
        PracticeSettings expected = *settings_from_question(question(), kToday, never());
        c.expect(expected);
        const Result<PracticeSettings> filled = settings_from_question(q, kToday, never());
        ASSERT_TRUE(filled) << filled.error().toStdString();
        EXPECT_EQ(*filled, expected);
    }
}

TEST(ExamQuestionFilling, RandomDateIsDrawnForEachRun) {
    ExamQuestion q = question();
    q.start_date = u("隨機");
    const Result<PracticeSettings> first = settings_from_question(q, kToday, fixed({0.5, 0.25, 0.49}));
    // The question keeps its text for a random date, so filling it again draws afresh. Here 0.99
    // gives 90 + 25 = 115, and the two zeros give 1 January.
    const Result<PracticeSettings> second = settings_from_question(q, kToday, fixed({0.99, 0.0, 0.0}));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->practice_date, "A30415");
    EXPECT_EQ(second->practice_date, "B50101");  // Thursday 1150101
    EXPECT_TRUE(first->practice_random_date);
    EXPECT_FALSE(settings_from_question(question(), kToday, never())->practice_random_date);
}

TEST(ExamQuestionFilling, AFieldThatDoesNotConvertRefusesTheQuestion) {
    // The limits differ from those of the boxes: 40000 lead-in bars are refused here but accepted
    // there. 2500 is refused as a time, although 9999 passes as the value for no fixed end.
    const std::function<void(ExamQuestion&)> faults[] = {
        [](ExamQuestion& q) { q.start_date = "A1O801"; }, [](ExamQuestion& q) { q.start_date = ""; },
        [](ExamQuestion& q) { q.start_time = "8:50"; },   [](ExamQuestion& q) { q.pre_bars = "40000"; },
        [](ExamQuestion& q) { q.trade_bars = "x"; },       [](ExamQuestion& q) { q.max_lots = "x"; },
        [](ExamQuestion& q) { q.fee_points = "x"; },     [](ExamQuestion& q) { q.think_secs = "x"; },
        [](ExamQuestion& q) { q.end_time = "2500"; },
    };
    for (size_t i = 0; i < std::size(faults); ++i) {
        // The entries are bare functions without a name to print, so the index identifies the
        // failing one.
        SCOPED_TRACE(i);
        ExamQuestion q = question();
        faults[i](q);
        const Result<PracticeSettings> filled = settings_from_question(q, kToday, never());
        ASSERT_FALSE(filled);
        EXPECT_EQ(filled.kind(), ErrorKind::InvalidArgument);
        // A question is refused with one general message for dates and times too, where the boxes
        // have a message for each of these, and the result does not name the field.
        EXPECT_EQ(filled.error(), u("資料有誤，請再詳細檢查!!"));
    }
}

}  // namespace
}  // namespace kavo
