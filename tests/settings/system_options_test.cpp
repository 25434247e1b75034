/*
 * Checks that a change in the system options reaches both its row in the settings table and the
 * settings in memory, and that a refused or failed change leaves both as they were. The tests call
 * the model or change_password on the fixture's settings, read the row back through a newly opened
 * table, and often load a second Settings to see what the next start would get. Missing rows get
 * special attention, since some options add the row, some skip it and some still update memory.
 * Rows are looked up by their key in site_no, and the url, password and port columns carry
 * different meanings from row to row.
 */
#include "marketdata/connection_code.h"
#include "settings/password_change.h"
#include "settings/password_hash.h"
#include "settings/password_lock.h"
#include "settings/system_options.h"

#include "support/installation_fixture.h"

#include <optional>

using namespace Qt::StringLiterals;
using kavo::SettingsTable;
using kavo::SystemSwitch;
using kavo::SystemText;

namespace {

// The panel's model over the installation's settings as start-up reads them.
class SystemOptionsTest : public InstallationFixture {
protected:
    // The base step has to come first: reload opens the data base and reads config, both of which
    // come from the installation fixture.
    void SetUp() override {
        InstallationFixture::SetUp();
        reload(settings);
    }

    // Opens the data base anew at each call, so a check reads what was really stored and not what
    // an earlier table object may still hold.
    SettingsTable table() { return SettingsTable(open("qupon.fan")); }
    // The function captures this, so it must not be called after the fixture is gone. It hands out
    // a new table at each call, as table() does.
    kavo::SystemOptions::TableSource source() {
        return [this]() -> kavo::Result<SettingsTable> { return table(); };
    }
    // A new model for each call. What it changes stays visible after it is gone, because the
    // changes land in the fixture's settings and hosts.
    kavo::SystemOptions model() { return kavo::SystemOptions(settings, hosts, source()); }

    // A restart: every settings step into fresh memory.
    void reload(kavo::Settings& out) {
        // The result goes out through a parameter because ASSERT_TRUE needs a function that
        // returns void. A failed load ends this helper with the loader's own text in the report.
        SettingsTable t = table();
        const kavo::Status done = kavo::load_settings(t, config, u"c:\\"_s, out, nullptr);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
    }
    // Deletes through SQL to set up the case of an installation that lacks the row. Deleting a key
    // that has no row also passes.
    void remove(const QString& key) {
        auto del = open("qupon.fan").prepare(u"DELETE FROM url WHERE site_no = ?"_s);
        del->bind(1, key);
        ASSERT_TRUE(del->run().ok());
    }
    // Fills the url and passes empty values for the other columns, so it suits the plain text rows
    // but not the password row, whose hash and lock mark would be lost.
    void put(const QString& key, const QString& url) { ASSERT_TRUE(table().save(key, {url, {}, {}, {}}).ok()); }
    // An empty optional stands for a missing row. A read that fails also gives an empty optional,
    // but marks the test as failed first, so the two cases can be told apart in the report.
    std::optional<kavo::SettingRow> row(const QString& key) {
        auto found = table().read(key);
        EXPECT_TRUE(found.ok());
        return found.ok() ? *found : std::nullopt;
    }

    kavo::Settings settings;
    // Decoded host addresses, counted from zero: the Host3 box belongs to hosts[2].
    std::array<QString, 4> hosts;
};

// A tick on a box whose row is missing does not turn the option on: the row is created with N and
// the flag goes off, as the two row_missing cases expect.
TEST_F(SystemOptionsTest, YesNoBoxesStoreYOrNAndAMissingRowComesBackOff) {
    struct Case {
        SystemSwitch which;
        const char* key;
        // Pointer to the flag in Settings that belongs to the switch, so one loop can check both
        // the live settings and the restarted ones.
        bool kavo::Settings::*flag;
        bool row_missing;
        bool ticked;
        const char* stored;
        bool on;
    };
    const Case cases[] = {
        {SystemSwitch::CommandLog, "cmdrec", &kavo::Settings::command_log_on, false, true, "Y", true},
        {SystemSwitch::OnlineAtStart, "defonl", &kavo::Settings::online_at_start_on, false, true, "Y", true},
        {SystemSwitch::Debug, "debug", &kavo::Settings::debug_on, false, true, "Y", true},
        {SystemSwitch::BarBackup, "ksave", &kavo::Settings::bar_backup_on, false, true, "Y", true},
        {SystemSwitch::CounterSave, "kcntsave", &kavo::Settings::counter_save_on, false, true, "Y", true},
        {SystemSwitch::BarBackup, "ksave", &kavo::Settings::bar_backup_on, false, false, "N", false},
        {SystemSwitch::CounterSave, "kcntsave", &kavo::Settings::counter_save_on, true, true, "N", false},
        {SystemSwitch::CommandLog, "cmdrec", &kavo::Settings::command_log_on, true, true, "N", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QLatin1String(c.key);
        // Row and flag both start at the opposite of the expected result, so a click that does
        // nothing cannot pass. For an unticked ksave the row starts at Y and the flag at true, and
        // both must end at N and false.
        put(key, c.ticked ? u"N"_s : u"Y"_s);
        settings.*c.flag = !c.on;
        // Removed after put, so an N found later must have been written by the click.
        if (c.row_missing) remove(key);
        ASSERT_TRUE(model().switch_clicked(c.which, c.ticked).ok());
        ASSERT_TRUE(row(key).has_value());
        EXPECT_EQ(row(key)->url, QLatin1String(c.stored));
        EXPECT_EQ(settings.*c.flag, c.on);
        // Loaded from the rows alone, which proves that the stored letter leads to the same flag
        // at the next start.
        kavo::Settings restarted;
        reload(restarted);
        EXPECT_EQ(restarted.*c.flag, c.on);
    }
}

TEST_F(SystemOptionsTest, WhileLoadingOnlyTheCommandLogBoxWrites) {
    // Kept in a variable because loading belongs to the model object; a new model() for each call
    // would lose it.
    kavo::SystemOptions options = model();
    options.loading = true;
    // Ticks the switches by number, which relies on their values running from 0 to
    // kSystemSwitchCount - 1.
    for (int i = 0; i < kavo::kSystemSwitchCount; ++i) ASSERT_TRUE(options.switch_clicked(SystemSwitch(i), true).ok());
    ASSERT_TRUE(options.alarm_clicked({true, true, true, true, true, true, true}).ok());
    EXPECT_EQ(row(u"cmdrec"_s)->url, u"Y"_s);
    // The installation's rows start at N, so an N here means that the tick was ignored.
    for (const char* key : {"defonl", "debug", "ksave", "kcntsave"}) EXPECT_EQ(row(QLatin1String(key))->url, u"N"_s) << key;
    EXPECT_EQ(row(u"errstr"_s)->url, u"0000000"_s);
    EXPECT_EQ(settings.alarm_string, u"0000000"_s);
}

// The string is written whole at each click: the second call replaces the digit for alarm 3 and
// does not add to it.
TEST_F(SystemOptionsTest, AlarmBoxesBecomeSevenDigitsAlarmOneFirst) {
    ASSERT_TRUE(model().alarm_clicked({false, false, true, false, false, false, false}).ok());
    EXPECT_EQ(row(u"errstr"_s)->url, u"0010000"_s);
    EXPECT_EQ(settings.alarm_string, u"0010000"_s);
    // alarm_flags is indexed by alarm number from 1, while the boxes and digits count from 0. The
    // third box gives 0010000 and sets alarm_flags[3].
    EXPECT_EQ(settings.alarm_flags[3], 1);
    EXPECT_EQ(settings.alarm_flags[7], 0);
    ASSERT_TRUE(model().alarm_clicked({true, false, false, true, false, false, true}).ok());
    kavo::Settings restarted;
    reload(restarted);
    EXPECT_EQ(restarted.alarm_string, u"1001001"_s);
    EXPECT_EQ(restarted.alarm_flags[1], 1);
    EXPECT_EQ(restarted.alarm_flags[4], 1);
    // Alarm 3 was on after the first call; 1001001 must have cleared it.
    EXPECT_EQ(restarted.alarm_flags[3], 0);

    // A missing row stays missing; memory follows the boxes all the same.
    remove(u"errstr"_s);
    ASSERT_TRUE(model().alarm_clicked({false, true, false, false, false, false, false}).ok());
    EXPECT_FALSE(row(u"errstr"_s).has_value());
    EXPECT_EQ(settings.alarm_string, u"0100000"_s);
    EXPECT_EQ(settings.alarm_flags[2], 1);
}

TEST_F(SystemOptionsTest, LeftBoxesStoreTheTypedTextOrRefuseWithTheirMessage) {
    // The first argument is the host's place counted from zero, the same 2 as in hosts[2]. The
    // code is made here so that the typed text is one that decodes.
    const QString host3 = *kavo::encode_connection_code(2, u"10.20.30.40"_s);
    struct Case {
        const char* name;
        SystemText which;
        const char* key;
        // Null for the host boxes, whose values are kept in hosts and connection_codes and are
        // checked separately below.
        QString kavo::Settings::*value;
        bool row_missing;
        QString typed;
        QString refusal;  // empty: accepted
        std::optional<QString> stored;  // the row afterwards; nullopt: missing
    };
    // The number check accepts a sign and a fraction, as -1.5 shows, but not an empty text. The
    // mobile is stored as text, so its leading zero survives. Missing rows differ by box: stpsec
    // and sms_pwd are left missing, day and ip3 are added.
    const Case cases[] = {
        {"letters in the stall box", SystemText::StallSeconds, "stpsec", &kavo::Settings::stall_seconds, false, u"abc"_s,
         u"停滯秒數必須為數字!!"_s, u"120"_s},
        {"an empty stall box", SystemText::StallSeconds, "stpsec", &kavo::Settings::stall_seconds, false, QString(),
         u"停滯秒數必須為數字!!"_s, u"120"_s},
        {"90 seconds", SystemText::StallSeconds, "stpsec", &kavo::Settings::stall_seconds, false, u"90"_s, {}, u"90"_s},
        {"no range on the seconds", SystemText::StallSeconds, "stpsec", &kavo::Settings::stall_seconds, false,
         u"-1.5"_s, {}, u"-1.5"_s},
        {"a missing stall row is not added", SystemText::StallSeconds, "stpsec", &kavo::Settings::stall_seconds, true,
         u"90"_s, {}, std::nullopt},
        {"letters in the SMS count", SystemText::SmsLimit, "errtms", &kavo::Settings::sms_limit, false, u"5x"_s,
         u"通知次數必須為數字!!"_s, u"5"_s},
        {"letters in the orders per bar", SystemText::OrdersPerBar, "kords", &kavo::Settings::orders_per_bar, false,
         u"two"_s, u"下單次數必須為數字!!"_s, u"2"_s},
        {"four orders per bar", SystemText::OrdersPerBar, "kords", &kavo::Settings::orders_per_bar, false, u"4"_s, {},
         u"4"_s},
        {"a mobile keeps its leading zero", SystemText::Mobile, "mobil", &kavo::Settings::alarm_mobile, false,
         u"0912345678"_s, {}, u"0912345678"_s},
        {"a mobile with a dash", SystemText::Mobile, "mobil", &kavo::Settings::alarm_mobile, false, u"0912-345678"_s,
         u"手機號碼必須為數字!!"_s, std::nullopt},
        {"the SMS password unchecked", SystemText::SmsPassword, "sms_pwd", &kavo::Settings::sms_password, false,
         u"p@ss word"_s, {}, u"p@ss word"_s},
        {"a missing SMS password row is not added", SystemText::SmsPassword, "sms_pwd", &kavo::Settings::sms_password,
         true, u"secret"_s, {}, std::nullopt},
        {"a missing daylight row is added", SystemText::DaylightEnd, "day", &kavo::Settings::daylight_end, true,
         u"1151101"_s, {}, u"1151101"_s},
        {"a missing host 3 row is added", SystemText::Host3, "ip3", nullptr, true, host3, {}, host3},
        {"a host code that does not decode", SystemText::Host1, "ip1", nullptr, false, u"12345"_s,
         u"連接碼必須為12位數字!!"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kavo::Settings before;
        // Each case starts with memory that matches the rows, and before keeps the values that a
        // refused text must leave alone.
        reload(before);
        settings = before;
        // Marker texts that no code decodes to, so an overwritten host shows up at once.
        hosts = {u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        const QString key = QLatin1String(c.key);
        // Read before the row is removed, because it serves both the comparison after a refusal
        // and the restoring at the end of the round.
        const std::optional<kavo::SettingRow> old_row = row(key);
        if (c.row_missing) remove(key);
        auto answer = model().text_left(c.which, c.typed);
        ASSERT_TRUE(answer.ok()) << answer.error().toStdString();
        // A refusal is an ordinary answer carrying the message, not an error. An accepted text
        // answers with no message, which value_or turns into the empty refusal of the table.
        EXPECT_EQ(answer->value_or(QString()), c.refusal);
        const std::optional<kavo::SettingRow> now = row(key);
        // An accepted text still changes nothing when its row is missing and is not added: 90
        // typed without a stpsec row leaves the old seconds in memory.
        const bool changed = c.refusal.isEmpty() && c.stored.has_value();
        if (c.refusal.isEmpty()) {
            ASSERT_EQ(now.has_value(), c.stored.has_value());
            if (now) {
                EXPECT_EQ(now->url, *c.stored);
            }
        } else {
            // A refused text is compared with the row as it was before the call, so the row must
            // still exist and keep its url.
            ASSERT_TRUE(now.has_value());
            EXPECT_EQ(now->url, old_row->url);
        }
        if (c.value) {
            EXPECT_EQ(settings.*c.value, changed ? c.typed : before.*c.value);
        }
        // Guards against a box writing into another box's setting: the cases for other boxes must
        // leave the SMS limit alone.
        EXPECT_EQ(settings.sms_limit, c.which == SystemText::SmsLimit && changed ? c.typed : before.sms_limit);
        if (c.which == SystemText::Host3) {
            // An accepted code is kept in two forms: the address it decodes to goes to hosts, the
            // code as typed to connection_codes.
            EXPECT_EQ(hosts[2], u"10.20.30.40"_s);
            EXPECT_EQ(settings.connection_codes[2], host3);
        }
        if (c.which == SystemText::Host1) {
            // The code was refused, so the address in use must stay.
            EXPECT_EQ(hosts[0], u"a"_s);
        }
        if (changed) {
            kavo::Settings restarted;
            reload(restarted);
            if (c.value) {
                EXPECT_EQ(restarted.*c.value, c.typed);
            }
        }
        // The next case starts from the installation's rows.
        if (old_row) put(key, old_row->url);
    }
}

// Here memory follows the row, unlike the alarm boxes: without a fixd row the call still succeeds,
// but the earlier choice stays in the settings.
TEST_F(SystemOptionsTest, FixedSourceIsStoredOnlyIntoAnExistingRow) {
    ASSERT_TRUE(model().fixed_source_clicked(u"主機3"_s).ok());
    EXPECT_EQ(row(u"fixd"_s)->url, u"主機3"_s);
    EXPECT_EQ(settings.fixed_source, u"主機3"_s);
    kavo::Settings restarted;
    reload(restarted);
    EXPECT_EQ(restarted.fixed_source, u"主機3"_s);

    remove(u"fixd"_s);
    ASSERT_TRUE(model().fixed_source_clicked(u"群益API"_s).ok());
    EXPECT_FALSE(row(u"fixd"_s).has_value());
    EXPECT_EQ(settings.fixed_source, u"主機3"_s);
}

// The lock mark is the port column of the password row, 1 for on and 0 for off. The hash and the
// hint share that row, so the model has to write them back unchanged.
TEST_F(SystemOptionsTest, LockBoxActsAtTheNextStartAndKeepsPasswordAndHint) {
    const std::optional<kavo::SettingRow> before = row(u"password"_s);
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(model().lock_clicked(true).ok());
    EXPECT_EQ(row(u"password"_s)->port, 1);
    EXPECT_EQ(row(u"password"_s)->password, before->password);
    EXPECT_EQ(row(u"password"_s)->url, before->url);
    // The running program keeps its old state; the flag comes on only when the settings are loaded
    // again.
    EXPECT_FALSE(settings.password_lock_on);
    kavo::Settings restarted;
    reload(restarted);
    EXPECT_TRUE(restarted.password_lock_on);

    ASSERT_TRUE(model().lock_clicked(false).ok());
    EXPECT_EQ(row(u"password"_s)->port, 0);
    remove(u"password"_s);
    // There is no password to lock with, so the call succeeds without creating a row.
    ASSERT_TRUE(model().lock_clicked(true).ok());
    EXPECT_FALSE(row(u"password"_s).has_value());
}

TEST_F(SystemOptionsTest, PasswordChangeNeedsTheOldPasswordAndTwoEqualNewOnes) {
    // In the password row, url holds the hint, password the hash and port the lock mark. The mark
    // starts at 1 so that the change can be seen to keep it.
    ASSERT_TRUE(table().save(u"password"_s, {u"old hint"_s, kavo::hash_password(u"Old1"_s), 1, {}}).ok());
    // The row was written past the settings, so they are loaded again to hold the same hash and
    // hint.
    reload(settings);
    struct Case {
        const char* name;
        QString old_password, new_password, confirmation, hint;
        kavo::PasswordChangeAnswer answer;
        QString message;
    };
    using A = kavo::PasswordChangeAnswer;
    // Old1 against old1 shows that case counts. The last case has two equal new passwords, so it
    // is refused for being empty and not for a mismatch.
    const Case cases[] = {
        {"a wrong old password", u"old1"_s, u"New"_s, u"New"_s, u"h"_s, A::WrongOld, u"密碼錯誤!"_s},
        {"two different new ones", u"Old1"_s, u"New"_s, u"Nwe"_s, u"h"_s, A::BadNew, u"新密碼錯誤，請再輸入一次!"_s},
        {"an empty new one", u"Old1"_s, QString(), QString(), u"h"_s, A::BadNew, u"新密碼錯誤，請再輸入一次!"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kavo::PasswordChangeResult done =
            kavo::change_password(settings, source(), c.old_password, c.new_password, c.confirmation, c.hint);
        EXPECT_EQ(done.answer, c.answer);
        EXPECT_EQ(done.message, c.message);
        // A refusal must leave the stored hash, the stored hint and the hint in memory alone; the
        // next case relies on Old1 still being in force.
        EXPECT_TRUE(kavo::verify_password(row(u"password"_s)->password, u"Old1"_s).matches);
        EXPECT_EQ(row(u"password"_s)->url, u"old hint"_s);
        EXPECT_EQ(settings.password_hint, u"old hint"_s);
    }

    const kavo::PasswordChangeResult done =
        kavo::change_password(settings, source(), u"Old1"_s, u"n3w"_s, u"n3w"_s, u"new hint"_s);
    EXPECT_EQ(done.answer, A::Changed);
    EXPECT_EQ(done.message, u"密碼變更完成!"_s);
    const kavo::SettingRow stored = *row(u"password"_s);
    // The password must not be readable in the row; the next check shows that what is stored still
    // verifies it.
    EXPECT_FALSE(stored.password.contains(u"n3w"_s));
    EXPECT_TRUE(kavo::verify_password(stored.password, u"n3w"_s).matches);
    EXPECT_EQ(stored.url, u"new hint"_s);
    EXPECT_EQ(stored.port, 1);
    // The new password is in force for the next change at once, and for the next start.
    EXPECT_EQ(kavo::change_password(settings, source(), u"Old1"_s, u"x"_s, u"x"_s, u"h"_s).answer, A::WrongOld);
    kavo::Settings restarted;
    reload(restarted);
    EXPECT_EQ(restarted.password_hint, u"new hint"_s);
    // The start-up prompt works on the loaded hash. A wrong entry does not use it up, so the same
    // object then accepts the new password.
    kavo::PasswordCheck prompt(restarted.startup_password);
    EXPECT_EQ(prompt.enter(u"Old1"_s), kavo::PasswordCheck::Answer::Wrong);
    EXPECT_EQ(prompt.enter(u"n3w"_s), kavo::PasswordCheck::Answer::Accepted);
}

TEST_F(SystemOptionsTest, PasswordChangeThatCannotBeStoredKeepsTheOldOne) {
    ASSERT_TRUE(table().save(u"password"_s, {u"hint"_s, kavo::hash_password(u"p"_s), 0, {}}).ok());
    reload(settings);
    // A table source that fails. The old password is right and the new ones agree, so storing is
    // the one step left that can go wrong.
    auto no_table = []() -> kavo::Result<SettingsTable> { return kavo::fail(u"no data base"_s); };
    const kavo::PasswordChangeResult done = kavo::change_password(settings, no_table, u"p"_s, u"a"_s, u"a"_s, u"h"_s);
    EXPECT_EQ(done.answer, kavo::PasswordChangeAnswer::NotStored);
    // The source's own error text is passed on as the message, and memory must keep the old hash
    // and hint, or it would disagree with the row.
    EXPECT_EQ(done.message, u"no data base"_s);
    EXPECT_TRUE(kavo::verify_password(settings.startup_password, u"p"_s).matches);
    EXPECT_EQ(settings.password_hint, u"hint"_s);
}

}  // namespace
