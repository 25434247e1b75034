/*
 * Runs stage one of the start on a test installation and checks the outcome, the step name, the
 * messages, the filled state and the rows kept in the url table. Most tests prepare rows with
 * put() and remove(), call start(), and compare the returned Run with the slot rows user1 to
 * user3. The instance locks belong to the fixture, so the handle of a successful start stays held
 * until release_handle(), which loops with repeated successful starts call between cases. The last
 * test starts a probe program several times to check the same slots between real processes.
 */
#include "app/startup.h"

#include "support/installation_fixture.h"
#include "support/recording_notifier.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>
#include <memory>

using kavo::InstanceLocks;
using kavo::MainState;
using kavo::StartupStageOne;
using Outcome = StartupStageOne::Outcome;

namespace {

class StartupTest : public InstallationFixture {
protected:
    // Everything is copied out by value, because the notifier and the stage are locals of start()
    // and end with it.
    struct Run {
        Outcome outcome;
        QString step;
        QStringList messages;
        MainState state;
        qint64 handle;
    };

    // A fixed day keeps the contract month the same whenever the tests run: 13 March 2026 lies
    // before the third Wednesday, the 18th, so the month is 3.
    Run start(QDate today = QDate(2026, 3, 13)) {
        kavo::DriveMapper drives(root.path());
        RecordingNotifier notifier;
        Run run{};
        // Takes the fixture's config as it stands at the call, so a test can change it before
        // starting.
        StartupStageOne stage(drives, config, locks, notifier, today);
        run.outcome = stage.run(run.state);
        run.step = stage.step();
        run.messages = notifier.messages;
        run.handle = locks.handle();
        return run;
    }

    kavo::SettingsTable table() { return kavo::SettingsTable(open("qupon.fan")); }

    // A failed ASSERT leaves only this helper; the test goes on with the failure recorded.
    void put(const QString& key, const QString& url, std::optional<int> port = {}) {
        ASSERT_TRUE(table().save(key, {url, {}, port, {}}).ok());
    }
    void remove(const QString& key) {
        auto db = open("qupon.fan");
        // Deleting a key that has no row also succeeds, so loops can clear keys without asking
        // whether they exist.
        auto st = db.prepare(QStringLiteral("DELETE FROM url WHERE site_no = ?"));
        st->bind(1, key);
        ASSERT_TRUE(st->run().ok());
    }
    // Gives the handle text and the copy's number, which the row keeps in url and port; -1 means
    // no port. The row must exist.
    QPair<QString, int> slot(int k) {
        auto row = table().read(QStringLiteral("user%1").arg(k));
        return {(*row)->url, (*row)->port.value_or(-1)};
    }

    InstanceLocks locks{root.path()};
};

// Reads raw bytes without text conversion, so line ends and Big5 codes are compared exactly. A
// file that does not open gives an empty array.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

TEST(StartupTables, SlotOfMinute) {
    const auto table = kavo::build_slot_of_minute();
    // The index is the clock time written as hhmm, and slots are five minutes long, counted from
    // 1: 845 is minute 525, and 525 / 5 + 1 = 106. Numbers that are no clock time, such as 60 and
    // 1399, give 0, and 2400 stays in the last slot, 288, instead of opening a 289th.
    const std::pair<int, int> cases[] = {{0, 1}, {4, 1}, {5, 2}, {845, 106}, {850, 107}, {1345, 166},
                                         {2359, 288}, {2400, 288}, {60, 0}, {1399, 0}, {2355, 288}, {100, 13}};
    for (auto [hhmm, slot] : cases) EXPECT_EQ(table[hhmm], slot) << hhmm;
}

TEST(StartupTables, ContractMonthRollsAfterTheThirdWednesday) {
    // The third Wednesday itself still belongs to the current month, and the day after it to the
    // next. December wraps to 1, not 13. The months starting on a Wednesday and on a Sunday place
    // the first Wednesday on day 1 and day 4, so the third falls on the 15th and the 18th.
    const std::pair<QDate, int> cases[] = {
        {QDate(2024, 3, 20), 3},  {QDate(2024, 3, 21), 4}, {QDate(2023, 12, 21), 1}, {QDate(2023, 12, 20), 12},
        {QDate(2024, 5, 15), 5},  {QDate(2024, 5, 16), 6},  // May 2024 starts on a Wednesday
        {QDate(2026, 2, 18), 2},  {QDate(2026, 2, 19), 3},  // February 2026 starts on a Sunday
        {QDate(2025, 11, 1), 11},
    };
    for (auto [date, month] : cases) EXPECT_EQ(kavo::contract_month(date), month) << date.toString().toStdString();
}

TEST_F(StartupTest, FirstStartSetsEveryValue) {
    const Run run = start();
    ASSERT_EQ(run.outcome, Outcome::Started) << run.step.toStdString();
    EXPECT_TRUE(run.messages.isEmpty());
    const MainState& s = run.state;
    EXPECT_EQ(s.drive_root, QStringLiteral("c:\\"));
    EXPECT_EQ(s.base_folder, QStringLiteral("c:\\mirvap"));
    EXPECT_EQ(s.instance_no, QStringLiteral("1"));
    // The copy writes its own handle into the first slot row, with its number as the port.
    EXPECT_EQ(slot(1), qMakePair(QString::number(run.handle), 1));
    EXPECT_EQ((*table().read(QStringLiteral("diskf")))->url, QStringLiteral("c:\\"));
    EXPECT_EQ(s.quote_market_no, -1);
    EXPECT_EQ(s.contract_month, 3);
    EXPECT_EQ(s.product_symbols[13], QStringLiteral("TXA"));
    // The table in the query depends on the product: TXA reads min5s, while A50 below reads min5.
    EXPECT_EQ(s.product_sql_queries[13], QStringLiteral("select * from dbo.min5s where stk_no = 'TXA'"));
    EXPECT_EQ(s.product_sql_queries[5], QStringLiteral("select * from dbo.min5 where stk_no = 'A50'"));
    EXPECT_EQ(s.product_data_pages[1], QStringLiteral("ts.htm"));
    EXPECT_TRUE(s.product_data_pages[5].isEmpty());
    EXPECT_EQ(s.host_addresses[0], QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.host_addresses[2], QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.chart_style[43], QStringLiteral("255"));
    EXPECT_EQ(s.session_times[13].second_open, 1500);
    EXPECT_EQ(s.period_step[11], 500);
    EXPECT_EQ(s.bar_capacity, 16000);
    EXPECT_EQ(s.period_index, 2);
    EXPECT_EQ(s.period_label, QStringLiteral("5分鐘線"));
    // Compared as floats with a small tolerance, unlike the integers around it.
    EXPECT_FLOAT_EQ(s.view.body_width, 105.0f);
    EXPECT_EQ(s.view.right_margin, 4);
    EXPECT_EQ(s.view.marker_y[1], -180);
    EXPECT_EQ(s.chooser_pane, -1);
    EXPECT_EQ(s.pane_count, 3);
    EXPECT_TRUE(s.seed_slot_bars && s.skip_import_capture && s.fresh_run);
    EXPECT_FALSE(s.product_combo_shown);
    // List comparison covers the order too, so a reordered combo would fail here.
    EXPECT_EQ(s.product_items, (QStringList{QStringLiteral("TX 台指期"), QStringLiteral("TE 電子期"),
                                            QStringLiteral("TF 金融期"), QStringLiteral("MTX 小台指期")}));
    EXPECT_EQ(s.product_text, QStringLiteral("TX 台指期"));
    EXPECT_EQ(s.product_symbol, QStringLiteral("TX"));
    EXPECT_EQ(s.default_product_items[2].size(), 4);
    EXPECT_EQ(s.fixed_source_items.size(), 13);
    EXPECT_EQ(s.fixed_source_text, QStringLiteral("無"));
    // The letters in the last two labels are full-width characters; plain ASCII KD or MACD would
    // not be equal.
    EXPECT_EQ(s.pane_labels, (std::array<QString, 3>{QStringLiteral("成交量"), QStringLiteral("ＫＤ"), QStringLiteral("ＭＡＣＤ")}));
    EXPECT_EQ(s.online_window_start, QStringLiteral("060000"));
    EXPECT_EQ(s.online_window_end, QStringLiteral("140000"));
    EXPECT_TRUE(s.online_lamp_black);
    EXPECT_EQ(s.report_row_height, 300);

    // prod1.inf in the quoted one-value-per-line form, in Big5.
    EXPECT_EQ(file_bytes(folder() + QStringLiteral("/prod1.inf")),
              QByteArray("\"TX\"\r\n\"TX \xa5\x78\xab\xfc\xb4\xc1\"\r\n"));
}

TEST_F(StartupTest, AnExistingProductFileIsLeftAlone) {
    QFile f(folder() + QStringLiteral("/prod1.inf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Holds TE because a start without the file writes TX, so an overwrite would show in the
    // bytes.
    f.write("\"TE\"\r\n");
    f.close();
    ASSERT_EQ(start().outcome, Outcome::Started);
    EXPECT_EQ(file_bytes(folder() + QStringLiteral("/prod1.inf")), QByteArray("\"TE\"\r\n"));
}

TEST_F(StartupTest, StartRemovesWhatKilledSavesLeftWhereTheProgramWrites) {
    const QString drive = root.path() + QStringLiteral("/c");
    // One leftover in each of three places: the data root, the drive folder and the installation
    // folder. Each name ends in .tmp- and eight hexadecimal digits, which the names to be kept
    // lack, except the one in the wav folder.
    const QStringList left = {root.path() + QStringLiteral("/kavo.ini.tmp-0a1b2c3d"), drive + QStringLiteral("/cmd.txt.tmp-00000001"),
                              folder() + QStringLiteral("/killed.sda.tmp-89abcdef")};
    // Not the program's temporary files, or in a folder it does not sweep.
    const QStringList kept = {folder() + QStringLiteral("/killed.sda.zsaSBl"), folder() + QStringLiteral("/notes.tmp-draft"),
                              folder() + QStringLiteral("/wav/x.wav.tmp-89abcdef")};
    // Empty files are enough, since the names and places decide. Creation is asserted, because a
    // file that was never made would later pass as removed.
    for (const QString& path : left + kept) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    ASSERT_EQ(start().outcome, Outcome::Started);
    for (const QString& path : left) EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (const QString& path : kept) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

TEST_F(StartupTest, InstallFolderOnTheFirstDriveThatHoldsIt) {
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("E")));
    // The folder moves to another drive and gets upper-case names, while the state below is
    // expected in lower case: the search must ignore case and the stored paths must not copy the
    // spelling on disk.
    ASSERT_TRUE(QDir().rename(root.path() + QStringLiteral("/c/mirvap"), root.path() + QStringLiteral("/E/MIRVAP")));
    const Run run = start();
    ASSERT_EQ(run.outcome, Outcome::Started) << run.step.toStdString();
    EXPECT_EQ(run.state.drive_root, QStringLiteral("e:\\"));
    EXPECT_EQ(run.state.base_folder, QStringLiteral("e:\\mirvap"));
    // Opened by its new path, since the installation no longer lies where the fixture put it.
    auto db = kavo::db::Database::open(root.path() + QStringLiteral("/E/MIRVAP/qupon.fan"), config.db_key);
    kavo::SettingsTable t(*db);
    EXPECT_EQ((*t.read(QStringLiteral("diskf")))->url, QStringLiteral("e:\\"));
    EXPECT_TRUE(QFile::exists(root.path() + QStringLiteral("/E/MIRVAP/prod1.inf")));
}

TEST_F(StartupTest, NoInstallFolder) {
    // Closes connections kept from earlier use, so that none outlasts the folder removed next.
    kavo::db::Database::close_cached();
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    const Run run = start();
    EXPECT_EQ(run.outcome, Outcome::Failed);
    // Two messages in this order: the cause first, then the general failure with the step's name.
    EXPECT_EQ(run.messages, (QStringList{QStringLiteral("尚未安裝資料檔!!"), QStringLiteral("系統初始啟動失敗，錯誤代號:step1:diskf.inf")}));
}

TEST_F(StartupTest, ADataBaseThatIsThereButDoesNotOpenIsNotAMissingInstallation) {
    const QString qupon = folder() + QStringLiteral("/qupon.fan");
    // Both are taken before anything is spoiled, and each case is undone from them.
    const QByteArray original = file_bytes(qupon);
    const kavo::InstallConfig installed = config;
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"the key in kavo.ini was changed",
         [&] {
             kavo::InstallConfig changed = installed;
             // Turns a leading 0 into 1 and anything else into 0, so the key is certain to differ
             // while its length stays the same.
             changed.db_key[0] = changed.db_key[0] == u'0' ? u'1' : u'0';
             ASSERT_TRUE(changed.save(root.path()).ok());
             // The changed key goes through kavo.ini and back, so the start gets what a real
             // program would load.
             auto loaded = kavo::InstallConfig::load(root.path());
             ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
             config = *loaded;
         }},
        {"qupon.fan was damaged",
         [&] {
             QFile f(qupon);
             // ReadWrite does not truncate: only the first 64 bytes change and the rest of the
             // file stays as it was.
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(QByteArray(64, '\x5a'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A connection still open from before could keep working with the old key or contents and
        // hide the damage.
        kavo::db::Database::close_cached();
        c.spoil();
        const Run run = start();
        EXPECT_EQ(run.outcome, Outcome::Failed);
        EXPECT_EQ(run.messages, (QStringList{QStringLiteral("資料檔無法開啟（密碼錯誤或檔案損毀）!!"),
                                             QStringLiteral("系統初始啟動失敗，錯誤代號:step1:diskf.inf")}));

        // Put back, it starts again.
        kavo::db::Database::close_cached();
        QFile f(qupon);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
        f.close();
        ASSERT_TRUE(installed.save(root.path()).ok());
        config = installed;
        EXPECT_EQ(start().outcome, Outcome::Started);
        // The second start succeeded and holds a handle; the next case must begin without one.
        locks.release_handle();
    }
}

TEST_F(StartupTest, FailuresNameTheStepAndLeaveTheSlotsAlone) {
    struct Case {
        const char* key;
        const char* value;  // nullptr: the row is removed
        const char16_t* step;
    };
    // Each row spoils one setting. The user9 case carries the same "0" as the three slots, so what
    // sets it apart is the extra row.
    const Case cases[] = {
        {"serv", "x", u"Step2:serv.inf"},
        {"ip3", "12345", u"Step4:defprg.inf"},
        {"ip1", "1234567890a1", u"Step4:defprg.inf"},
        {"errstr", "0a00000", u"Step11:url_user"},
        {"user2", "", u"Step11:url_user"},
        {"user3", "abc", u"Step11:url_user"},
        {"user1", nullptr, u"Step11:url_user"},
        {"user9", "0", u"Step11:url_user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + (c.value ? c.value : "(none)"));
        // Each round starts from three equal slots and none of the extra keys, so a bad value from
        // the round before cannot stop the start at an earlier step.
        for (int k = 1; k <= 3; ++k) put(QStringLiteral("user%1").arg(k), QStringLiteral("0"), k);
        for (const char* extra : {"serv", "ip1", "ip3", "errstr", "user9"}) remove(QLatin1String(extra));
        c.value ? put(QLatin1String(c.key), QString::fromUtf8(c.value)) : remove(QLatin1String(c.key));
        // Folds the user rows into one string with parts such as user1=0/1. A null port would make
        // its whole part null, and group_concat leaves nulls out, so ifnull keeps such a row in
        // the comparison.
        auto before = open("qupon.fan").prepare(QStringLiteral("SELECT group_concat(site_no || '=' || url || '/' || ifnull(port, '')) FROM url WHERE site_no LIKE 'user%' ORDER BY site_no"));
        ASSERT_TRUE(*before->step());
        const QString slots_before = before->text(0);
        // Ends the read, so that no open statement holds the database while the start works on it.
        before->reset();

        const Run run = start();
        EXPECT_EQ(run.outcome, Outcome::Failed);
        EXPECT_EQ(run.step, QString::fromUtf16(c.step));
        EXPECT_EQ(run.messages, QStringList{QStringLiteral("系統初始啟動失敗，錯誤代號:") + QString::fromUtf16(c.step)});
        auto after = open("qupon.fan").prepare(QStringLiteral("SELECT group_concat(site_no || '=' || url || '/' || ifnull(port, '')) FROM url WHERE site_no LIKE 'user%' ORDER BY site_no"));
        ASSERT_TRUE(*after->step());
        EXPECT_EQ(after->text(0), slots_before);
        // The product file is written by a start that succeeds, so its absence shows that the
        // failed one stopped before that.
        EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/prod1.inf")));
        // A failed copy does not hold a handle.
        EXPECT_EQ(locks.handle(), 0);
    }
}

TEST_F(StartupTest, LaterStepFailureNamesItsStep) {
    struct Case {
        const char* key;
        const char* value;
        const char16_t* step;
    };
    // The pt value has six characters like a usual one, but an x among them.
    const Case cases[] = {
        {"pt", "0x0102", u"Step17:pt.inf"},
        {"kd1", "k", u"Step18:技術指標初始"},
        {"ma3n", "1", u"Step19:ma3n.inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Without this, the bad pt of the first case would stop the second at Step17 before it
        // reached Step18.
        for (const char* extra : {"pt", "kd1", "ma3n"}) remove(QLatin1String(extra));
        put(QLatin1String(c.key), QLatin1String(c.value));
        const Run run = start();
        EXPECT_EQ(run.outcome, Outcome::Failed);
        EXPECT_EQ(run.messages, QStringList{QStringLiteral("系統初始啟動失敗，錯誤代號:") + QString::fromUtf16(c.step)});
    }
}

TEST_F(StartupTest, SlotAndNumberOfANewCopy) {
    // Per row: who holds it (0 nobody alive, else the live copy 1..3 of this test) and its number.
    struct Row {
        int holder;
        int number;
    };
    struct Case {
        const char* name;
        std::array<Row, 3> rows;
        int expected_row;   // 0: refused
        const char* expected_number;
    };
    // In these cases the new copy takes the first row whose holder is gone, and the lowest number
    // that no living copy has. In "dead row, number 3 free" row 2 is dead but its own number 2
    // belongs to the living copy in row 1, and 1 to row 3, so row 2 is taken with number 3.
    const Case cases[] = {
        {"all gone", {{{0, 1}, {0, 2}, {0, 3}}}, 1, "1"},
        {"copies 1 and 2 running", {{{1, 1}, {2, 2}, {0, 3}}}, 3, "3"},
        {"copy 1 ended", {{{0, 1}, {2, 2}, {3, 3}}}, 1, "1"},
        {"dead row with number 1", {{{1, 2}, {0, 1}, {3, 3}}}, 2, "1"},
        {"dead row, number 3 free", {{{1, 2}, {0, 2}, {3, 1}}}, 2, "3"},
        {"three running", {{{1, 1}, {2, 2}, {3, 3}}}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<LiveCopy>> copies;
        // Three live copies exist in every case, even when fewer rows name them: a copy counts as
        // a holder only through its handle in a row.
        for (int i = 0; i < 3; ++i) copies.push_back(std::make_unique<LiveCopy>(root.path()));
        for (int k = 1; k <= 3; ++k) {
            const Row& row = c.rows[k - 1];
            // The handles 1001 to 1003 belong to no copy of this test and stand for holders that
            // have ended.
            const qint64 handle = row.holder ? copies[row.holder - 1]->handle : 1000 + k;
            put(QStringLiteral("user%1").arg(k), QString::number(handle), row.number);
        }
        std::array<QPair<QString, int>, 3> before{slot(1), slot(2), slot(3)};

        const Run run = start();
        if (c.expected_row == 0) {
            EXPECT_EQ(run.outcome, Outcome::TooManyCopies);
            EXPECT_EQ(run.messages, QStringList{QStringLiteral("最多僅可同時執行3個KAVO程式交易策略平台!!")});
            // A refused start must not touch the rows of the copies that are running.
            for (int k = 1; k <= 3; ++k) EXPECT_EQ(slot(k), before[k - 1]) << k;
            EXPECT_EQ(locks.handle(), 0);
            continue;
        }
        ASSERT_EQ(run.outcome, Outcome::Started) << run.step.toStdString();
        EXPECT_EQ(run.state.instance_no, QLatin1String(c.expected_number));
        for (int k = 1; k <= 3; ++k) {
            if (k == c.expected_row) {
                EXPECT_EQ(slot(k), qMakePair(QString::number(run.handle), QString::fromLatin1(c.expected_number).toInt()));
            } else {
                // Dead rows that were not chosen stay as they are too; nothing is tidied up on the
                // way.
                EXPECT_EQ(slot(k), before[k - 1]) << k;
            }
        }
        locks.release_handle();
    }
}

// Real copies in processes of their own on one data root.
class CopiesTest : public InstallationFixture {
protected:
    // Waits only until the process runs, not for its answer, so several launches overlap in their
    // start.
    std::unique_ptr<QProcess> launch() {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KAVO_ROOT"), root.path());
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(STARTUP_PROBE), QStringList());
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }
    static QString instance_of(QProcess& process) {
        // Returns the error output as text instead of asserting, so a silent copy shows its reason
        // in the comparison of the list.
        if (!process.waitForReadyRead(20000)) return QStringLiteral("no answer: ") + QString::fromUtf8(process.readAllStandardError());
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    void TearDown() override {
        // The processes are ended before the base class takes away the folder they work in.
        for (auto& p : running) {
            p->kill();
            p->waitForFinished(5000);
        }
        InstallationFixture::TearDown();
    }
    std::vector<std::unique_ptr<QProcess>> running;
};

TEST_F(CopiesTest, ThreeCopiesAtOnceAFourthIsRefusedAndAKilledCopyFreesItsNumber) {
    // Started together: the slot decision must not hand out one number twice.
    for (int i = 0; i < 3; ++i) running.push_back(launch());
    QStringList numbers;
    // Which process gets which number depends on timing, so the comparison uses a sorted copy;
    // this list keeps the order of running.
    for (auto& p : running) numbers << instance_of(*p);
    QStringList sorted = numbers;
    sorted.sort();
    ASSERT_EQ(sorted, (QStringList{QStringLiteral("instance 1"), QStringLiteral("instance 2"), QStringLiteral("instance 3")}));

    auto refused = [&] {
        auto fourth = launch();
        EXPECT_TRUE(fourth->waitForFinished(20000));
        // The refused copy ends by itself, with its own exit code and the message on the error
        // stream.
        EXPECT_EQ(fourth->exitCode(), 2);
        EXPECT_EQ(QString::fromUtf8(fourth->readAllStandardError()).trimmed(),
                  QStringLiteral("最多僅可同時執行3個KAVO程式交易策略平台!!"));
    };
    refused();

    // A copy killed without any chance to clean up frees its number for the next copy.
    const qsizetype victim = numbers.indexOf(QStringLiteral("instance 2"));
    // The position in numbers is also the position in running, because both were filled in launch
    // order.
    running[victim]->kill();
    ASSERT_TRUE(running[victim]->waitForFinished(5000));
    running.push_back(launch());
    EXPECT_EQ(instance_of(*running.back()), QStringLiteral("instance 2"));
    // The new copy has filled the gap, so there are three again and the limit holds as before.
    refused();
}
