// F_inp3 over the settings record: its boxes and their design values, the showing of kept
// settings, the checks on leaving a box, 查, the random date, and 確定 and 取消.
#include "practice/ui/practice_settings_dialog.h"

#include "support/dialog_host.h"
#include "support/pump.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace kavo;

namespace {

const QDate kToday(2026, 3, 10);  // ROC 1150310

// The fixture stands in for what surrounds the dialog. setup() wires the notifier, the day, the
// random fractions and the date picker to members below, so a test scripts them beforehand and
// reads them afterwards. The lambdas capture this, so a dialog has to be gone before the fixture
// is, which holds while dialogs are locals of the test body.
class SettingsDialogTest : public ::testing::Test {
protected:
    PracticeSettingsDialogSetup setup(bool kept = false) {
        PracticeSettingsDialogSetup s;
        s.kept = kept;
        s.notifier = &notifier;
        s.today = kToday;
        // Goes round the list: 0.5, 0.25, 0.4, then 0.5 again. The index is not reset between
        // dialogs of one test, so a second draw starts where the first stopped. The list must not
        // be empty, since its size is the divisor.
        s.fractions = [this] { return draws.at(next_draw++ % draws.size()); };
        s.pick_date = [this] {
            ++picks;
            return picked;
        };
        return s;
    }
    // A scenario the caller already holds.
    static PracticeSettings held() {
        // Apart from the product, which is the one the list offers, the values here differ from
        // the design values of the boxes (300 against 600 bars, 1300 against 1345), so a box that
        // failed to load or a record that was not emptied shows up in a comparison.
        PracticeSettings s;
        s.practice_date = QStringLiteral("A40512");
        s.practice_time = QStringLiteral("0930");
        s.practice_prod = QStringLiteral("tx5");
        s.practice_prod_name = QStringLiteral("台指期五分線");
        s.practice_pre_bars = 300;
        s.practice_trade_bars = 40;
        s.practice_max_on = true;
        s.practice_max_lots = 5;
        s.practice_think_on = true;
        s.practice_think_secs = 30;
        s.practice_end_on = true;
        s.practice_end_time = QStringLiteral("1300");
        s.practice_fee_on = true;
        s.practice_fee_points = 3;
        s.practice_strategy_allowed = true;
        s.practice_hide_dates = true;
        return s;
    }
    // Shown and active, so that the boxes can take and lose the focus.
    static void show_active(QDialog& d) {
        d.show();
        d.activateWindow();
        // A fatal assertion leaves this helper and not the calling test, which goes on with its
        // next line. The same holds in leave().
        ASSERT_TRUE(pump_until([&] { return QApplication::activeWindow() == &d; }));
    }
    static void leave(QLineEdit* box, QWidget* to) {
        // The box must really hold the focus before it can lose it, so the helper waits for that
        // first. It does not wait for the second move; the caller does, because a failed check may
        // send the focus back.
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pump_until([&] { return box->hasFocus(); }));
        to->setFocus(Qt::TabFocusReason);
    }

    RecordingNotifier notifier;
    std::vector<double> draws{0.5, 0.25, 0.4};
    size_t next_draw = 0;
    // Empty means that the picker was closed without a choice, which is also the state a test
    // starts in.
    QString picked;
    int picks = 0;
};

// Starting from a filled record makes the emptying visible. It happens in the constructor, through
// the reference, so the caller's settings are gone before a button is pressed.
TEST_F(SettingsDialogTest, OpensWithTheDesignValuesAndEmptiesTheSettingsUnlessKept) {
    PracticeSettings settings = held();
    PracticeSettingsDialog d(settings, setup(false));
    EXPECT_EQ(settings, PracticeSettings{});
    EXPECT_EQ(d.objectName(), QStringLiteral("F_inp3"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("交易訓練選項設定"));
    // The form is measured in twips, and the helper turns them into the pixels that the dialog
    // reports. Position plays no part here.
    EXPECT_EQ(d.size(), twips(0, 0, 3300, 5130).size());
    EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const PracticeSettingsControls& c = d.controls();

    struct Box {
        QLineEdit* box;
        const char* name;
        const char* text;
        bool enabled;
    };
    // T_day is open because the random date is off, while T_sec and T_end wait for their checks.
    // T_max and T_per are open even though Chk_max and Chk_per start unticked.
    const Box boxes[] = {
        {c.T_day, "T_day", "1010801", true}, {c.T_tme, "T_tme", "0850", true}, {c.T_pre, "T_pre", "600", true},
        {c.T_trd, "T_trd", "60", true},      {c.T_max, "T_max", "1", true},    {c.T_per, "T_per", "2", true},
        {c.T_sec, "T_sec", "180", false},    {c.T_end, "T_end", "1345", false},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        ASSERT_NE(b.box, nullptr);
        EXPECT_EQ(b.box->objectName(), QLatin1String(b.name));
        EXPECT_EQ(b.box->text(), QString::fromUtf8(b.text));
        EXPECT_EQ(b.box->isEnabled(), b.enabled);
        // The mask drops the vertical part of the alignment, which would otherwise make the
        // comparison fail.
        EXPECT_EQ(b.box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
    struct Check {
        QCheckBox* check;
        const char* name;
        const char* text;
    };
    const Check checks[] = {
        {c.Chk_rnd, "Chk_rnd", "電腦隨機選取日期"},     {c.Chk_max, "Chk_max", "最大部位限制"},
        {c.Chk_disp, "Chk_disp", "隱藏K線日期"},        {c.Chk_per, "Chk_per", "每口交易扣除"},
        {c.Chk_think, "Chk_think", "設定單根K線思考時間"}, {c.Chk_end, "Chk_end", "固定於"},
        {c.Chk_exe, "Chk_exe", "可以執行交易策略檔"},
    };
    for (const Check& k : checks) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(k.check, nullptr);
        EXPECT_EQ(k.check->objectName(), QLatin1String(k.name));
        EXPECT_EQ(k.check->text(), QString::fromUtf8(k.text));
        EXPECT_FALSE(k.check->isChecked());
    }
    EXPECT_EQ(c.Cb_prod->count(), 1);
    EXPECT_EQ(c.Cb_prod->currentText(), QStringLiteral("TX5 台指期五分線"));
    EXPECT_EQ(c.C_date->text(), QStringLiteral("查"));
    EXPECT_EQ(c.C_ok->text(), QStringLiteral("確定"));
    EXPECT_EQ(c.C_cancle->text(), QStringLiteral("取消"));
    // The design values exist both as widget texts and as the defaults of SettingsBoxes. This line
    // ties the two together, so a change to one has to be made to the other.
    EXPECT_EQ(d.boxes(), SettingsBoxes{});
}

TEST_F(SettingsDialogTest, KeptSettingsShowInTheBoxes) {
    PracticeSettings settings = held();
    PracticeSettingsDialog d(settings, setup(true));
    EXPECT_EQ(settings, held());
    const PracticeSettingsControls& c = d.controls();
    // The record keeps the year in letter form, with A for the tens 10: A4 is year 104, so A40512
    // shows as 1040512.
    EXPECT_EQ(c.T_day->text(), QStringLiteral("1040512"));
    EXPECT_EQ(c.T_tme->text(), QStringLiteral("0930"));
    EXPECT_EQ(c.T_pre->text(), QStringLiteral("300"));
    EXPECT_EQ(c.T_trd->text(), QStringLiteral("40"));
    EXPECT_EQ(c.T_max->text(), QStringLiteral("5"));
    EXPECT_EQ(c.T_per->text(), QStringLiteral("3"));
    EXPECT_EQ(c.T_sec->text(), QStringLiteral("30"));
    EXPECT_EQ(c.T_end->text(), QStringLiteral("1300"));
    for (QCheckBox* k : {c.Chk_max, c.Chk_disp, c.Chk_per, c.Chk_think, c.Chk_end, c.Chk_exe}) EXPECT_TRUE(k->isChecked());
    EXPECT_TRUE(c.T_sec->isEnabled());
    EXPECT_TRUE(c.T_end->isEnabled());
    EXPECT_FALSE(c.Chk_rnd->isChecked());

    PracticeSettings random = held();
    // The date text alone brings back the random tick, as held() does not set
    // practice_random_date. There is no day to show then, so the box falls back to its design
    // value and is closed.
    random.practice_date = QStringLiteral("隨機");
    PracticeSettingsDialog r(random, setup(true));
    EXPECT_TRUE(r.controls().Chk_rnd->isChecked());
    EXPECT_FALSE(r.controls().T_day->isEnabled());
    EXPECT_EQ(r.controls().T_day->text(), QStringLiteral("1010801"));
}

TEST_F(SettingsDialogTest, ChecksEnableTheirBoxes) {
    PracticeSettings settings;
    PracticeSettingsDialog d(settings, setup());
    const PracticeSettingsControls& c = d.controls();
    struct Case {
        QCheckBox* check;
        QLineEdit* box;
        bool enabled_when_checked;
    };
    const Case cases[] = {{c.Chk_rnd, c.T_day, false}, {c.Chk_think, c.T_sec, true}, {c.Chk_end, c.T_end, true},
                          {c.Chk_max, c.T_max, true},  {c.Chk_per, c.T_per, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.check->objectName().toStdString());
        k.check->setChecked(true);
        EXPECT_EQ(k.box->isEnabled(), k.enabled_when_checked);
        k.check->setChecked(false);
        // Unticking reverses the state for T_day, T_sec and T_end: with Chk_rnd off the day box
        // opens, with Chk_think off the seconds close. T_max and T_per stay open either way, hence
        // the two exceptions.
        EXPECT_EQ(k.box->isEnabled(), !k.enabled_when_checked || k.check == c.Chk_max || k.check == c.Chk_per);
    }
}

TEST_F(SettingsDialogTest, LeavingTheDateOrTimeBoxChecksItAndTakesTheFocusBack) {
    struct Case {
        const char* name;
        bool day;  // else the time box
        const char* text;
        const char* message;  // empty: passes
    };
    // Today itself is refused, so 1150309 is the latest date that passes with kToday at 1150310.
    // The first text has a letter O in place of a zero. Year 99 needs six digits, and 850 is
    // accepted without its leading zero.
    const Case cases[] = {
        {"letters in the date", true, "1O10801", "日期格式錯誤!!"},
        {"today", true, "1150310", "日期請勿超過今天!!"},
        {"after today", true, "1150311", "日期請勿超過今天!!"},
        {"yesterday", true, "1150309", ""},
        {"a six-digit year", true, "990801", ""},
        {"letters in the time", false, "08:50", "時間格式錯誤!!"},
        {"a three-digit time", false, "850", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The notifier belongs to the fixture and outlives the dialog of one round, so messages of
        // the round before would be counted again.
        notifier.clear();
        PracticeSettings settings;
        PracticeSettingsDialog d(settings, setup());
        show_active(d);
        QLineEdit* box = k.day ? d.controls().T_day : d.controls().T_tme;
        box->setText(QString::fromUtf8(k.text));
        leave(box, d.controls().T_pre);
        if (*k.message) {
            ASSERT_TRUE(pump_until([&] { return !notifier.messages.isEmpty(); }));
            // Comparing the whole list also catches a second message, such as one caused by the
            // focus moving back.
            EXPECT_EQ(notifier.messages, QStringList{QString::fromUtf8(k.message)});
            EXPECT_TRUE(pump_until([&] { return box->hasFocus(); }));
        } else {
            // The check runs once the focus has settled: a message would come with the events
            // queued by then.
            ASSERT_TRUE(pump_until([&] { return d.controls().T_pre->hasFocus(); }));
            ASSERT_TRUE(pump_queued());
            EXPECT_TRUE(notifier.messages.isEmpty());
        }
    }
}

TEST_F(SettingsDialogTest, TheDateButtonWritesAPickedDateOnly) {
    PracticeSettings settings;
    PracticeSettingsDialog d(settings, setup());
    picked = QStringLiteral("1050302");
    d.controls().C_date->click();
    EXPECT_EQ(d.controls().T_day->text(), QStringLiteral("1050302"));
    picked.clear();
    d.controls().C_date->click();
    EXPECT_EQ(d.controls().T_day->text(), QStringLiteral("1050302"));
    // The unchanged text alone could also mean that the second click did nothing. Two picks show
    // that the picker was asked again and its empty answer was dropped.
    EXPECT_EQ(picks, 2);
}

TEST_F(SettingsDialogTest, OkTakesEveryBoxIntoTheSettings) {
    PracticeSettings settings;
    DialogHost dialogs;
    // The answer is registered before edit_practice_settings runs, because the typing and the
    // press on 確定 must happen while that call has the dialog open.
    dialogs.answer([](QDialog& dialog) {
        auto* d = qobject_cast<PracticeSettingsDialog*>(&dialog);
        ASSERT_NE(d, nullptr);
        const PracticeSettingsControls& c = d->controls();
        c.T_day->setText(QStringLiteral("1100801"));
        c.T_tme->setText(QStringLiteral("905"));
        // A negative count is taken as typed; the conversion asks for a number and not for a
        // sensible one.
        c.T_trd->setText(QStringLiteral("-5"));
        c.Chk_max->setChecked(true);
        c.T_max->setText(QStringLiteral("3"));
        c.T_per->setText(QStringLiteral("abc"));  // not read while Chk_per is off
        c.Chk_end->setChecked(true);
        c.T_end->setText(QStringLiteral("1330"));
        c.Chk_exe->setChecked(true);
        c.C_ok->click();
    });
    EXPECT_TRUE(edit_practice_settings(nullptr, settings, setup()));
    EXPECT_EQ(dialogs.titles(), QStringList{QStringLiteral("交易訓練選項設定")});
    EXPECT_TRUE(notifier.messages.isEmpty());

    // Fields not set below keep their defaults: the fee stays off with no points, since Chk_per
    // was not ticked. Untouched boxes still deliver their design values, which is where 600 and
    // 180 come from. Year 110 starts the letter B, so 1100801 becomes B00801.
    PracticeSettings expected;
    expected.practice_date = QStringLiteral("B00801");
    expected.practice_time = QStringLiteral("0905");
    expected.practice_prod = QStringLiteral("tx5");
    expected.practice_prod_name = QStringLiteral("台指期五分線");
    expected.practice_pre_bars = 600;
    expected.practice_trade_bars = -5;
    expected.practice_think_secs = 180;  // taken though Chk_think is off
    expected.practice_end_on = true;
    expected.practice_end_time = QStringLiteral("1330");
    expected.practice_strategy_allowed = true;
    expected.practice_max_on = true;
    expected.practice_max_lots = 3;
    EXPECT_EQ(settings, expected);
}

TEST_F(SettingsDialogTest, ARandomDateIgnoresTheDayBox) {
    PracticeSettings settings;
    PracticeSettingsDialog d(settings, setup());
    d.controls().Chk_rnd->setChecked(true);
    // Setting the text from code works although the tick has closed the box. If the text were
    // read, it would be refused as a malformed date and the dialog would not be accepted.
    d.controls().T_day->setText(QStringLiteral("junk"));
    d.controls().C_ok->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(settings.practice_random_date);
    // Year 90 + 0.5 x 26, April, the 13th: a Sunday, so the Friday before.
    EXPECT_EQ(settings.practice_date, QStringLiteral("A30411"));
}

TEST_F(SettingsDialogTest, ARefusedOkKeepsTheDialogOpenAndCancelKeepsTheSettings) {
    struct Case {
        const char* name;
        bool kept;
        std::function<void(const PracticeSettingsControls&)> type;
        const char* message;
        // A pointer to member, because the table is built before the dialogs whose controls it
        // names.
        QLineEdit* PracticeSettingsControls::*focus;
    };
    const Case cases[] = {
        {"letters in the position limit, its check off", true,
         [](const PracticeSettingsControls& c) { c.T_max->setText(QStringLiteral("x")); }, "資料有誤，請再詳細檢查!!",
         &PracticeSettingsControls::T_max},
        {"a fee too large for its field", false,
         [](const PracticeSettingsControls& c) {
             // The fee is read when its check is ticked. 40000 is above 32767, the top of a signed
             // 16-bit number, so it is refused although it consists of digits.
             c.Chk_per->setChecked(true);
             c.T_per->setText(QStringLiteral("40000"));
         },
         "資料有誤，請再詳細檢查!!", &PracticeSettingsControls::T_per},
        {"letters in the bars before", true, [](const PracticeSettingsControls& c) { c.T_pre->setText(QStringLiteral("6OO")); },
         "資料有誤，請再詳細檢查!!", &PracticeSettingsControls::T_pre},
        {"today, with 確定 pressed before the box was left", false,
         [](const PracticeSettingsControls& c) { c.T_day->setText(QStringLiteral("1150310")); }, "日期請勿超過今天!!",
         &PracticeSettingsControls::T_day},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        notifier.clear();
        PracticeSettings settings = held();
        // Without kept settings the constructor has already emptied the record, so the state to
        // preserve is the empty one and not held().
        const PracticeSettings before = k.kept ? held() : PracticeSettings{};
        PracticeSettingsDialog d(settings, setup(k.kept));
        show_active(d);
        k.type(d.controls());
        // A click from code does not move the focus, so the day box has not been left and its own
        // check has not run. 確定 has to check the date itself.
        d.controls().C_ok->click();
        EXPECT_EQ(notifier.messages, QStringList{QString::fromUtf8(k.message)});
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(pump_until([&] { return (d.controls().*k.focus)->hasFocus(); }));
        // Settings are taken as a whole or not at all: one bad box must not leave the good ones
        // half written. Cancelling afterwards changes nothing either, and does not bring back
        // values emptied on opening.
        EXPECT_EQ(settings, before);
        d.controls().C_cancle->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(settings, before);
    }
}

}  // namespace
