/*
 * Checks the settings kept in table url of qupon.fan, where site_no is the key. load_settings
 * reads the rows one step after another, adds missing ones with their defaults, converts the texts
 * into a Settings object, and on failure names the step that stopped it. SettingsTable reads and
 * saves single rows. The tests prepare rows, run a load or save, and then look at the Settings
 * object or read the table with plain SQL.
 */
#include "settings/settings.h"

#include "support/installation_fixture.h"

#include <QMap>

using kavo::Settings;
using kavo::SettingsTable;

namespace {

class SettingsTest : public InstallationFixture {
protected:
    SettingsTable table() { return SettingsTable(open("qupon.fan")); }

    // Runs every settings step; the failed step's name, or "" on success.
    QString load(Settings& out) {
        SettingsTable t = table();
        QString step;
        // The path "c:\" is what a fresh table receives as diskf. step is filled in for a failed
        // load and is what the tests compare.
        const kavo::Status done = kavo::load_settings(t, config, QStringLiteral("c:\\"), out, &step);
        return done.ok() ? QString() : step;
    }

    void put(const char* key, const QString& url, std::optional<int> port = {}) {
        SettingsTable t = table();
        // Fields left empty are not written, so an existing row keeps its other columns and a new
        // one has no port unless one is given.
        ASSERT_TRUE(t.save(QLatin1String(key), {url, {}, port, {}}).ok());
    }

    // Reads past SettingsTable, so that an error there cannot hide itself. A port that is null
    // becomes an invalid QVariant, which keeps it apart from a stored 0.
    QMap<QString, QPair<QString, QVariant>> rows() {
        QMap<QString, QPair<QString, QVariant>> all;
        auto db = open("qupon.fan");
        auto st = db.prepare(QStringLiteral("SELECT site_no, url, port FROM url"));
        while (*st->step()) {
            all.insert(st->text(0), {st->text(1), st->is_null(2) ? QVariant() : QVariant(int(st->integer(2)))});
        }
        return all;
    }
};

}  // namespace

TEST_F(SettingsTest, FreshTableGainsEveryKeyWithItsDefault) {
    // The demo's custom DDE rows go: only user1..user3, site1 and site2 are there to start with.
    ASSERT_TRUE(open("qupon.fan").exec(QStringLiteral("DELETE FROM url WHERE site_no LIKE 'dde%'")).ok());
    ASSERT_EQ(rows().size(), 5);
    Settings s;
    ASSERT_EQ(load(s), QString());

    const QVariant none;
    // port tells a null column from a 0: password and the sms rows are added with port 0, the
    // others up to day without any.
    struct Row {
        const char* key;
        QString url;
        QVariant port;
    };
    // The parameter rows follow from pt: "000102" gives the three panes the codes 00, 01 and 02,
    // hence qty0, kd1 and macd2. The digit at the end of each key is the pane.
    const Row expected[] = {
        {"diskf", QStringLiteral("c:\\"), none},
        {"serv", QStringLiteral("4"), none},
        {"cmdrec", QStringLiteral("N"), none},
        {"defprg1", QStringLiteral("N"), none},
        {"defprg2", QStringLiteral("TX"), none},
        {"defprg3", QStringLiteral("1001.rda"), none},
        {"defprg4", QStringLiteral("TX"), none},
        {"defprg5", QString(), none},
        {"defprg6", QStringLiteral("TX"), none},
        {"defprg7", QString(), none},
        {"ip1", config.default_connection_codes[0], none},
        {"ip4", config.default_connection_codes[3], none},
        {"day", QStringLiteral("1071103"), none},
        {"defonl", QStringLiteral("N"), none},
        {"debug", QStringLiteral("N"), none},
        {"ksave", QStringLiteral("N"), none},
        {"kcntsave", QStringLiteral("N"), none},
        {"password", config.default_password_hint, 0},
        {"sms_id", config.default_sms_account, 0},
        {"sms_pwd", config.default_sms_password, 0},
        {"errstr", QStringLiteral("0000000"), 0},
        {"stpsec", QStringLiteral("120"), 0},
        {"errtms", QStringLiteral("5"), 0},
        {"kords", QStringLiteral("2"), 0},
        {"mobil", config.default_mobile, 0},
        {"fixd", QStringLiteral("無"), 0},
        {"pt", QStringLiteral("000102"), none},
        {"qty0", QStringLiteral("10"), none},
        {"kd1", QStringLiteral("9"), none},
        {"macd2", QStringLiteral("006006009"), none},
        {"ma3n", QStringLiteral("1001000020000300006000090001200"), none},
    };
    const auto stored = rows();
    for (const Row& row : expected) {
        ASSERT_TRUE(stored.contains(QLatin1String(row.key))) << row.key;
        EXPECT_EQ(stored[QLatin1String(row.key)].first, row.url) << row.key;
        EXPECT_EQ(stored[QLatin1String(row.key)].second, row.port) << row.key;
    }
    // Only the three start-up panes get parameter rows; ip2 and ip3 make up the count.
    EXPECT_EQ(stored.size(), 5 + int(std::size(expected)) + 2);

    EXPECT_EQ(s.quote_source, 4);
    EXPECT_FALSE(s.custom_dde_enabled());
    EXPECT_FALSE(s.password_lock_on);
    // The row's url holds the hint, while the hash goes to a field of its own; the two defaults
    // must not be mixed up.
    EXPECT_EQ(s.startup_password, config.default_password_hash);
    // Entry 0 comes from row defprg3, the first of the program file rows.
    EXPECT_EQ(s.default_program_files[0], QStringLiteral("1001.rda"));
    EXPECT_EQ(s.slot_rows[3].number, QStringLiteral("3"));
    EXPECT_EQ(s.slot_rows[1].handle, QStringLiteral("0"));
    EXPECT_EQ(s.pane_indicator, (std::array<int16_t, 3>{0, 1, 2}));
    // pane_params is laid out by field and then by pane: field f of pane p is at 3 * f + p.
    // "006006009" for pane 2 thus fills 2, 5 and 8 with 6, 6 and 9.
    EXPECT_EQ(s.pane_params[0], 10);
    EXPECT_EQ(s.pane_params[1], 9);
    EXPECT_EQ(s.pane_params[2], 6);
    EXPECT_EQ(s.pane_params[5], 6);
    EXPECT_EQ(s.pane_params[8], 9);
    // ma3n is six groups of five digits and one final digit. In "10010" the first digit means
    // shown, the second ema, and the last three are the period, 10. The second group "00020" is a
    // hidden average of 20. The final digit 0 leaves the averages as a whole visible.
    const int periods[] = {10, 20, 30, 60, 90, 120};
    for (int a = 0; a < 6; ++a) EXPECT_EQ(s.ma_settings.averages[a].period, periods[a]) << a;
    EXPECT_EQ(s.ma_settings.averages[0].shown, 1);
    EXPECT_EQ(s.ma_settings.averages[1].shown, 0);
    EXPECT_FALSE(s.ma_settings.hidden);

    // A second start finds every row and adds none.
    Settings again;
    ASSERT_EQ(load(again), QString());
    // Loading must be repeatable: had the second run added a row instead of finding it, the table
    // would grow at each start.
    EXPECT_EQ(rows().size(), stored.size());
}

TEST_F(SettingsTest, StoredValuesAreConverted) {
    struct Case {
        const char* name;
        QList<QPair<const char*, QString>> preset;
        // Gets the Settings loaded from the preset rows; whatever is not preset has its default.
        std::function<void(const Settings&)> check;
    };
    const Case cases[] = {
        {"custom DDE source", {{"serv", QStringLiteral("12")}, {"dde1", QStringLiteral("XQ")}, {"dde3", QStringLiteral("vol")}},
         [](const Settings& s) {
             EXPECT_EQ(s.quote_source, 12);
             EXPECT_TRUE(s.custom_dde_enabled());
             EXPECT_EQ(s.dde_topic, QStringLiteral("XQ"));
             // No dde2 is preset, so the first item stays unset rather than becoming empty text.
             // dde3 goes to index 1, which makes the index the key's number less two.
             EXPECT_FALSE(s.dde_items[0].has_value());
             EXPECT_EQ(s.dde_items[1], QStringLiteral("vol"));
         }},
        {"other source", {{"serv", QStringLiteral(" 3 ")}},
         [](const Settings& s) {
             // Blanks around the number are dropped before it is converted.
             EXPECT_EQ(s.quote_source, 3);
             EXPECT_FALSE(s.custom_dde_enabled());
         }},
        {"switches are exactly Y", {{"cmdrec", QStringLiteral("y")}, {"defonl", QStringLiteral("Y")}, {"ksave", QStringLiteral("Yes")}},
         [](const Settings& s) {
             // Neither a small y nor "Yes" counts as on, so a switch stays off unless the text is
             // the single letter Y.
             EXPECT_FALSE(s.command_log_on);
             EXPECT_TRUE(s.online_at_start_on);
             EXPECT_FALSE(s.bar_backup_on);
         }},
        {"default program on", {{"defprg1", QStringLiteral("Y")}, {"defprg5", QStringLiteral("x.rda")}},
         [](const Settings& s) {
             EXPECT_TRUE(s.default_program_on);
             EXPECT_EQ(s.default_program_files[1], QStringLiteral("x.rda"));
         }},
        {"alarm switches", {{"errstr", QStringLiteral("0010001")}},
         [](const Settings& s) {
             // The flags are counted from 1, so "0010001" sets the third and the seventh.
             for (int i = 1; i <= 7; ++i) EXPECT_EQ(s.alarm_flags[i], (i == 3 || i == 7) ? 1 : 0) << i;
         }},
        {"panes and their own rows", {{"pt", QStringLiteral("060403")}, {"wrsin1", QStringLiteral("007012")}},
         [](const Settings& s) {
             // "060403" is read two digits at a time as 6, 4 and 3. These lead to rows bias0,
             // wrsin1 and rsin2, as the comments below show.
             EXPECT_EQ(s.pane_indicator, (std::array<int16_t, 3>{6, 4, 3}));
             EXPECT_EQ(s.pane_params[0], 9);                          // bias0 default
             EXPECT_EQ(s.pane_params[1], 7);                          // wrsin1 as stored
             EXPECT_EQ(s.pane_params[4], 12);
             EXPECT_EQ(s.pane_params[2], 9);                          // rsin2 default 009015
             EXPECT_EQ(s.pane_params[5], 15);
         }},
        {"MACD fields", {{"pt", QStringLiteral("020000")}, {"macd0", QStringLiteral("012026009")}, {"qty1", QStringLiteral("010")}},
         [](const Settings& s) {
             // "012026009" in pane 0 lands at 0, 3 and 6. Pane 1 has code 00 and takes its 10 from
             // qty1.
             EXPECT_EQ(s.pane_params[0], 12);
             EXPECT_EQ(s.pane_params[3], 26);
             EXPECT_EQ(s.pane_params[6], 9);
             EXPECT_EQ(s.pane_params[1], 10);
         }},
        {"same indicator twice", {{"pt", QStringLiteral("010001")}, {"kd0", QStringLiteral("5")}, {"kd2", QStringLiteral("14")}},
         [](const Settings& s) {
             // Panes 0 and 2 both show code 01. Their rows are kd0 and kd2, so one pane's 5 does
             // not overwrite the other's 14.
             EXPECT_EQ(s.pane_params[0], 5);
             EXPECT_EQ(s.pane_params[2], 14);
         }},
        {"codes without parameters", {{"pt", QStringLiteral("081399")}},
         [](const Settings& s) { EXPECT_EQ(s.pane_indicator, (std::array<int16_t, 3>{8, 13, 99})); }},
        {"averages hidden", {{"ma3n", QStringLiteral("1101000020000300006000090001201")}},
         [](const Settings& s) {
             // Differs from the default in two digits: the second, which makes the first average
             // an ema, and the last, which hides them all.
             EXPECT_TRUE(s.ma_settings.hidden);
             EXPECT_EQ(s.ma_settings.averages[0].ema, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = open("qupon.fan");
        // Brings the table back to its five starting rows, so that no preset or default from the
        // case before is found by this load.
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM url WHERE site_no NOT IN ('user1','user2','user3','site1','site2')")).ok());
        for (const auto& [key, value] : c.preset) put(key, value);
        Settings s;
        ASSERT_EQ(load(s), QString());
        c.check(s);
    }
}

TEST_F(SettingsTest, LockFollowsPort) {
    SettingsTable t = table();
    // Port 1 is what turns the lock on; a fresh table has port 0 there and starts unlocked.
    ASSERT_TRUE(t.save(QStringLiteral("password"), {QStringLiteral("hint"), QStringLiteral("h"), 1, {}}).ok());
    Settings s;
    ASSERT_EQ(load(s), QString());
    EXPECT_TRUE(s.password_lock_on);
    EXPECT_EQ(s.password_hint, QStringLiteral("hint"));
}

TEST_F(SettingsTest, ValuesThatDoNotConvertNameTheStep) {
    struct Case {
        const char* key;
        const char* value;  // nullptr: the row is removed
        const char16_t* step;
    };
    // Each value breaks one rule. serv takes no 16, no fraction and no minus sign, though 12 is
    // fine elsewhere. errstr needs seven digits and pt six. "0060" is too short for the three
    // fields of macd2. The first ma3n has 30 characters instead of 31, and the second has a letter
    // in its last period.
    const Case cases[] = {
        {"serv", "16", u"Step2:serv.inf"},
        {"serv", "x", u"Step2:serv.inf"},
        {"serv", "4.5", u"Step2:serv.inf"},
        {"serv", "-1", u"Step2:serv.inf"},
        {"errstr", "00a0000", u"Step11:url_user"},
        {"errstr", "000", u"Step11:url_user"},
        {"user4", "0", u"Step11:url_user"},
        {"userx", "0", u"Step11:url_user"},
        {"pt", "0a0102", u"Step17:pt.inf"},
        {"pt", "0001", u"Step17:pt.inf"},
        {"qty0", "1x", u"Step18:技術指標初始"},
        {"macd2", "0060", u"Step18:技術指標初始"},
        {"ma3n", "100100002000030000600009000120", u"Step19:ma3n.inf"},
        {"ma3n", "10010000200003000060000900012a0", u"Step19:ma3n.inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + (c.value ? c.value : "(none)"));
        auto db = open("qupon.fan");
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM url WHERE site_no NOT IN ('user1','user2','user3','site1','site2')")).ok());
        // Gives the user rows sound values, url 0 and ports 1 to 3, so that the case's own row is
        // what stops the load and not these.
        for (int i = 1; i <= 3; ++i) put(QStringLiteral("user%1").arg(i).toLatin1().constData(), QStringLiteral("0"), i);
        if (c.value) {
            put(c.key, QString::fromUtf8(c.value));
        } else {
            auto del = db.prepare(QStringLiteral("DELETE FROM url WHERE site_no = ?"));
            del->bind(1, c.key);
            ASSERT_TRUE(del->run().ok());
        }
        Settings s;
        // The load ends at the first step that fails, so the name tells which value was bad.
        EXPECT_EQ(load(s), QString::fromUtf16(c.step));
    }
    EXPECT_EQ(kavo::startup_failure_message(QStringLiteral("Step11:url_user")),
              QStringLiteral("系統初始啟動失敗，錯誤代號:Step11:url_user"));
}

TEST_F(SettingsTest, SaveUpdatesTheFirstRowOrAddsOne) {
    SettingsTable t = table();
    ASSERT_TRUE(t.save(QStringLiteral("prod2"), {QStringLiteral("TE"), {}, {}, QStringLiteral("TE 電子期")}).ok());
    auto row = t.read(QStringLiteral("prod2"));
    ASSERT_TRUE(row.ok() && row->has_value());
    EXPECT_EQ((*row)->url, QStringLiteral("TE"));
    EXPECT_EQ((*row)->username, QStringLiteral("TE 電子期"));
    EXPECT_FALSE((*row)->port.has_value());

    // A later save of url alone keeps the other columns.
    ASSERT_TRUE(t.save(QStringLiteral("prod2"), {QStringLiteral("MTX"), {}, {}, {}}).ok());
    row = t.read(QStringLiteral("prod2"));
    EXPECT_EQ((*row)->url, QStringLiteral("MTX"));
    // Proves that empty fields mean "leave alone" and not "clear": the username from the first
    // save is still there.
    EXPECT_EQ((*row)->username, QStringLiteral("TE 電子期"));

    // With a duplicate key the first row is the one read and written.
    auto db = open("qupon.fan");
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO url (site_no, url) VALUES ('prod2', 'second')")).ok());
    ASSERT_TRUE(t.save(QStringLiteral("prod2"), {QStringLiteral("TF"), {}, {}, {}}).ok());
    row = t.read(QStringLiteral("prod2"));
    EXPECT_EQ((*row)->url, QStringLiteral("TF"));
    auto second = db.prepare(QStringLiteral("SELECT count(*) FROM url WHERE url = 'second'"));
    ASSERT_TRUE(*second->step());
    // The added duplicate must keep its text; an update by key alone would have changed both rows.
    EXPECT_EQ(second->integer(0), 1);

    // Keys are data, never SQL.
    ASSERT_TRUE(t.save(QStringLiteral("x' OR '1'='1"), {QStringLiteral("v"), {}, {}, {}}).ok());
    // The quoted text was stored as a key of its own. Taken as SQL, its condition would be true
    // for all rows and prod2 would now read "v".
    EXPECT_EQ((*t.read(QStringLiteral("prod2")))->url, QStringLiteral("TF"));
}

TEST_F(SettingsTest, AFailedSaveIsReportedAndChangesNothing) {
    struct Case {
        const char* what;
        // refuse and allow belong together: whatever the first does to the data base, the second
        // has to take back before the next case.
        const char* refuse;  // SQL that makes the save fail
        const char* allow;   // SQL that undoes it
        const char* key;
    };
    // An existing key goes through an update and a new one through an insert, so both ways are
    // refused in turn. query_only is a setting of the connection, not of the file, so those two
    // cases need the save to go through the connection that was set.
    const Case cases[] = {
        {"a read-only data base, a stored key", "PRAGMA query_only = ON", "PRAGMA query_only = OFF", "site1"},
        {"a read-only data base, a new key", "PRAGMA query_only = ON", "PRAGMA query_only = OFF", "serv"},
        {"a refused update", "CREATE TRIGGER no_update BEFORE UPDATE ON url BEGIN SELECT RAISE(ABORT, 'refused'); END",
         "DROP TRIGGER no_update", "site1"},
        {"a refused insert", "CREATE TRIGGER no_insert BEFORE INSERT ON url BEGIN SELECT RAISE(ABORT, 'refused'); END",
         "DROP TRIGGER no_insert", "serv"},
        {"no settings table", "ALTER TABLE url RENAME TO url_away", "ALTER TABLE url_away RENAME TO url", "site1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = rows();
        auto db = open("qupon.fan");
        ASSERT_TRUE(db.exec(QLatin1String(c.refuse)).ok());
        SettingsTable t = table();
        const kavo::Status saved = t.save(QLatin1String(c.key), {QStringLiteral("changed"), QStringLiteral("p"), 7, {}});
        // Undone before anything is asserted: a failed ASSERT ends the test at once, and rows()
        // needs table url under its own name again.
        ASSERT_TRUE(db.exec(QLatin1String(c.allow)).ok());
        ASSERT_FALSE(saved.ok());
        EXPECT_TRUE(saved.error().startsWith(QStringLiteral("資料庫"))) << saved.error().toStdString();
        // Compares all keys with their url and port, so a half-done save would show, such as a new
        // row left behind or a port of 7 beside the old url.
        EXPECT_EQ(rows(), before);
    }
}
