/*
 * Checks what setting up an installation leaves on disk, and that the reading side of the program
 * can use it. Tests on InstallationFixture share an installation that is already in place and
 * reach it through root, folder(), open() and config: keys, file modes, bars, sounds and demo
 * programs are read back and compared with expected or regenerated values. Tests on
 * InstallationSetup make their own data roots, break a setup at the steps it announces, and
 * compare the directory tree from before with the one after. Database connections are cached, so
 * those tests close them when they have finished with a root. The SampleBars tests need no
 * installation and call the generator directly.
 */
#include "support/installation_fixture.h"

#include "support/file_size_limit.h"

#include "common/roc_date.h"
#include "generator/generator_files.h"
#include "sniper/sniper_compile.h"
#include "sniper/sniper_files.h"
#include "marketdata/sample_bars.h"
#include "platform/virtual_drive.h"
#include "strategy/eval/fundamentals.h"
#include "strategy/program/line_check.h"
#include "strategy/program/payload_lists.h"
#include "strategy/program/program_file.h"
#include "strategy/program/token_payload.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <set>
#include <utility>
#include <sys/stat.h>

using kavo::db::Database;

namespace {

// The default of 16 bytes is the length of the header that opens a plain SQLite file, terminating
// zero included. A shorter file gives fewer bytes, so a caller that indexes into the result has to
// check its size first.
QByteArray file_head(const QString& path, int n = 16) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.read(n);
}

// Every file under a folder with a digest of its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    // The map is sorted by path, so two snapshots compare equal whatever order the directory
    // iterator returns. Hidden files are included, which makes a stray dot file count as a
    // difference.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(path, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

mode_t mode_of(const QString& path) {
    // Zeroed first, so a path that cannot be examined gives mode 0 and fails a comparison with
    // 0600 instead of returning leftover stack bytes.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Drops the file type bits and keeps the permissions with the setuid, setgid and sticky bits;
    // a regular file's 0100600 becomes 0600.
    return st.st_mode & 07777;
}

int count_rows(Database db, const char* table) {
    // SQL cannot bind a table name as a parameter, so it goes into the statement text; callers
    // pass literals.
    auto st = db.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
    EXPECT_TRUE(st.ok());
    // This step is needed for more than the check: it moves to the single row that count(*)
    // returns, and integer(0) reads from that row.
    EXPECT_TRUE(*st->step());
    return int(st->integer(0));
}

}  // namespace

class InstallationTest : public InstallationFixture {};

TEST_F(InstallationTest, DataBasesAreEncryptedAndOpenWithTheConfiguredKey) {
    struct Expect {
        const char* file;
        QList<const char*> tables;
    };
    const Expect files[] = {
        {"qupon.fan", {"url", "tx5", "te5", "tf5", "mtx5", "board"}},
        {"qupon1.fan", {"ts5", "perform", "optm", "msg"}},
        {"qupon2.fan", {"ts5", "perform", "optm", "msg"}},
        {"qupon3.fan", {"ts5", "perform", "optm", "msg"}},
        {"comb.fan", {"profile", "report1", "pres"}},
        {"user.fan", {"000"}},
    };
    for (const Expect& e : files) {
        const QString path = folder() + QLatin1Char('/') + QLatin1String(e.file);
        // An encrypted file must not begin with the plain SQLite header, whose sixteenth byte is
        // the zero written out here; the explicit length keeps that zero in the comparison.
        EXPECT_NE(file_head(path), QByteArray("SQLite format 3\0", 16)) << e.file;
        Database db = open(e.file);
        for (const char* table : e.tables) EXPECT_TRUE(*db.table_exists(QLatin1String(table))) << e.file << " " << table;
        // The cached connections were opened with the right key, so they are closed before the
        // same file is tried with a wrong one.
        Database::close_cached();
        // Only the first character of the key changes, and always to a different one: a key
        // starting with 7 now starts with 0, and one starting with 0 now starts with 1. Its length
        // stays the same, so the refusal cannot come from a malformed length.
        EXPECT_FALSE(Database::open(path, QString(config.db_key).replace(0, 1, QLatin1Char('0') == config.db_key[0] ? u'1' : u'0')).ok())
            << e.file << " opened with a wrong key";
    }
    EXPECT_EQ(count_rows(open("qupon.fan"), "url"), 9);  // user1..user3, site1, site2, dde1..dde4
    EXPECT_EQ(count_rows(open("qupon1.fan"), "perform"), 0);
}

TEST_F(InstallationTest, ReferenceDataAnswersTheDemoRuns) {
    const kavo::DriveMapper drives(root.path());
    const std::unique_ptr<kavo::ReferenceData> reference = kavo::installed_reference_data(drives, QStringLiteral("c:\\mirvap"), config.db_key);
    kavo::StrategyRuntime rt{kavo::RuntimeKind::Main};
    // The runtime gets a plain pointer. The owning unique_ptr is declared before it and therefore
    // outlives it.
    rt.reference_data = reference.get();
    // Every demo day has the index change of its last bar.
    kavo::SampleBarPlan plan;
    // Regenerates the bars from the fixture's own count and the last day, so the expected changes
    // come from the generator and not from a copied table.
    plan.count = bar_count();
    plan.last_day = QDate(2026, 3, 13);
    const QList<kavo::SampleBar> bars = kavo::generate_sample_bars(plan);
    // The lookups below rely on exactly two days: with 60 bars a day, index 59 closes the first
    // day and index 119, the back of the list, closes the second.
    ASSERT_EQ(bars.size(), 2 * kavo::kSampleBarsPerDay);
    for (const kavo::SampleBar& last : {bars[kavo::kSampleBarsPerDay - 1], bars.back()}) {
        // A date such as 1150313 is below 2 to the power of 24, so a float holds it exactly and
        // the lookup by day loses nothing.
        rt.evaluated_bar_date = float(last.date);
        const kavo::Result<float> change = kavo::read_index_change(rt, 0);
        ASSERT_TRUE(change.ok()) << change.error().toStdString();
        EXPECT_EQ(*change, last.change) << last.date;
    }
    rt.evaluated_bar_date = float(bars.back().date);
    // The second argument counts days back: from the last day, 1 must give the change of the day
    // before, which is the closing bar of the first day.
    EXPECT_EQ(*kavo::read_index_change(rt, 1), bars[kavo::kSampleBarsPerDay - 1].change);
    // The running system's empty stock code over an empty day window looks up the levels
    // around 0; the sample stock has levels around 50.
    for (int n : {-3, -1, 0, 1, 3}) EXPECT_GT(*kavo::read_trade_concentration(rt, n), 0.0f) << n;
    rt.stock_code = QStringLiteral("1101");
    // The window is a single row with only cell 4 set. The view is made after the row is filled,
    // and its row count of 1 matches the one row assigned.
    rt.windows.long_bars[0].assign(1, {});
    rt.windows.long_bars[0][0][4] = 50;
    rt.windows.long_windows[0] = kavo::WindowView::of_rows(rt.windows.long_bars[0], 1);
    for (int n : {-2, -1, 0, 1, 2}) EXPECT_GT(*kavo::read_trade_concentration(rt, n), 0.0f) << n;
}

TEST_F(InstallationTest, ConfigurationIsPrivateAndComplete) {
    const QString ini = kavo::InstallConfig::file_path(root.path());
    EXPECT_EQ(mode_of(ini), mode_t(0600));
    // The full listing is compared, hidden entries included, so any temporary file left beside the
    // drive folder and the configuration fails the test.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("c"), QStringLiteral("kavo.ini")}));
    EXPECT_EQ(config.db_key.size(), 64);
    EXPECT_EQ(config.code_page, QStringLiteral("Big5"));
    // The fixture's installation hashes in one round; a setup left at its options uses the full count.
    EXPECT_TRUE(config.default_password_hash.startsWith(QStringLiteral("pbkdf2-sha256$1$")));
    EXPECT_EQ(kavo::InstallationOptions{}.password_iterations, kavo::kPasswordIterations);
    for (const QString& code : config.default_connection_codes) EXPECT_EQ(code.size(), 12);
    EXPECT_EQ(config.default_sms_password.size(), 6);
    EXPECT_TRUE(kavo::InstallConfig::is_member_code(config.member_code)) << config.member_code.toStdString();
}

TEST_F(InstallationTest, AnExistingInstallationIsNeverOverwritten) {
    // Taken before the second attempt and compared by digest afterwards, so a rewritten, added or
    // removed file shows up even when the call reports a failure.
    const auto before = snapshot(root.path());
    kavo::InstallationOptions options;
    options.bars.count = 60;
    const kavo::Status again = kavo::create_installation(root.path(), options);
    ASSERT_FALSE(again.ok());
    EXPECT_TRUE(again.error().contains(root.path()));
    EXPECT_EQ(snapshot(root.path()), before);

    // An install folder without its configuration still counts: its data must not be lost.
    QTemporaryDir other;
    // Another drive letter and mixed case: the search for an existing installation must not depend
    // on the exact path c/mirvap.
    QDir(other.path()).mkpath(QStringLiteral("E/MirVap"));
    EXPECT_TRUE(kavo::installation_exists(other.path()));
    EXPECT_FALSE(kavo::create_installation(other.path(), options).ok());
    // The refusal must also come before anything is written; a configuration file here would make
    // the bare folder look like a finished installation with a new key.
    EXPECT_FALSE(QFile::exists(kavo::InstallConfig::file_path(other.path())));
}

namespace {

// Setups into a data root that may already hold other things of the user's.
class InstallationSetup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Runs before the fixture's members are destroyed, so the databases are closed before the
    // temporary directory holding them is removed.
    void TearDown() override { Database::close_cached(); }

    // A data root that does not exist yet, or one with a run folder, a log and a file on drive c:.
    QString data_root(bool with_files, int n) {
        // The number gives each case its own root. Without files the path is only returned, not
        // created, so the setup has to make the folder itself.
        const QString root = dir.path() + QStringLiteral("/root%1").arg(n);
        if (with_files) {
            EXPECT_TRUE(QDir().mkpath(root + QStringLiteral("/run")));
            EXPECT_TRUE(QDir().mkpath(root + QStringLiteral("/c")));
            for (const char* name : {"/run/1.lock", "/kavo-quote-server.log", "/c/cmd.txt"}) {
                QFile f(root + QLatin1String(name));
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                // Each file contains its own name, so the contents differ from one another and are
                // never empty; expect_setup_runs_again relies on that to notice a missing file.
                f.write(name);
            }
        }
        return root;
    }

    static kavo::InstallationOptions small(std::function<void(const QString&)> progress = {}) {
        kavo::InstallationOptions options = throwaway_options();
        options.progress = std::move(progress);
        return options;
    }

    // Every entry under the root, folders included, with its bytes.
    static QMap<QString, QByteArray> tree(const QString& root) {
        QMap<QString, QByteArray> entries;
        // The marker tells a root that does not exist from an empty one, which gives an empty map.
        // A failed setup that leaves behind a bare root folder is therefore caught.
        if (!QFileInfo(root).isDir()) return {{QStringLiteral("(no data root)"), {}}};
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            // Keys are relative to the root and start with a slash, such as /c/mirvap/demo.rda.
            // For a file, the comma expression opens it first and then yields its bytes.
            entries.insert(path.mid(root.size()), it.fileInfo().isDir() ? QByteArray("(folder)")
                                                                        : (f.open(QIODevice::ReadOnly), f.readAll()));
        }
        return entries;
    }

    // A second setup after the failed one gives a whole installation and keeps the user's files.
    void expect_setup_runs_again(const QString& root, const QMap<QString, QByteArray>& before) {
        // The failed attempt must not count as an installation, because create_installation
        // refuses to touch an existing one and the retry below could not succeed.
        ASSERT_FALSE(kavo::installation_exists(root));
        const kavo::Status again = kavo::create_installation(root, small());
        ASSERT_TRUE(again.ok()) << again.error().toStdString();
        auto config = kavo::InstallConfig::load(root);
        ASSERT_TRUE(config.ok()) << config.error().toStdString();
        EXPECT_EQ(mode_of(kavo::InstallConfig::file_path(root)), mode_t(0600));
        for (const char* file : {"qupon.fan", "qupon1.fan", "qupon2.fan", "qupon3.fan", "comb.fan", "user.fan"}) {
            // Opening with the key just loaded from the configuration proves that the databases
            // and kavo.ini belong together; a database kept from the failed attempt under another
            // key would not open.
            EXPECT_TRUE(Database::open(root + QStringLiteral("/c/mirvap/") + QLatin1String(file), config->db_key).ok()) << file;
        }
        Database::close_cached();
        const auto after = tree(root);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // The marker stands for a missing root, not for a file, and the setup has created the
            // root by now.
            if (it.key() != QStringLiteral("(no data root)")) {
                // A lost entry yields an empty value here. Folders carry a marker text and the
                // user's files are not empty, so a loss is a mismatch just like a changed file.
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
            }
        }
        QStringList made;
        for (const QString& path : after.keys()) {
            if (!before.contains(path)) made << path;
        }
        EXPECT_TRUE(made.contains(QStringLiteral("/c/mirvap/demo.rda")));
        for (const QString& path : made) {
            // What the setup may add is the configuration, the drive folder if it was missing, and
            // everything under the install folder. Names containing .kavo or .tmp are refused even
            // there, as leftovers of an unfinished write.
            const bool ours = path == QStringLiteral("/kavo.ini") || path == QStringLiteral("/c") ||
                              path.startsWith(QStringLiteral("/c/mirvap"));
            EXPECT_TRUE(ours && !path.contains(QStringLiteral(".kavo")) && !path.contains(QStringLiteral(".tmp")))
                << "left behind: " << path.toStdString();
        }
    }

    // The steps a setup announces, in order.
    QStringList steps() {
        // Collected from a real setup that runs to the end, so the failure tests follow the steps
        // as they are announced and need no list of their own. The root is removed afterwards.
        QStringList said;
        const QString root = dir.path() + QStringLiteral("/steps");
        EXPECT_TRUE(kavo::create_installation(root, small([&](const QString& what) { said << what; })).ok());
        Database::close_cached();
        QDir(root).removeRecursively();
        return said;
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(InstallationSetup, AFullDiskFailsTheSetupWithNothingLeftAndItRunsAgain) {
    const QStringList announced = steps();
    // Makes sure the loop below also fills the disk at the writing of the configuration file; if
    // that step were renamed or dropped, the test stops here.
    ASSERT_TRUE(announced.contains(QStringLiteral("寫入安裝設定檔")));
    struct Case {
        QString disk_full_at;  // the step at whose start the disk fills; empty: full before the setup
        rlim_t room;           // bytes a file may grow to
    };
    // With a room of 0 no file can take a single byte. With 256, small writes succeed and larger
    // ones fail partway, which leaves partial files to clean up.
    QList<Case> cases = {{QString(), 0}, {QString(), 256}};
    for (const QString& step : announced) cases.append({step, 256});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.disk_full_at.isEmpty() ? QStringLiteral("full from the start, room %1").arg(c.room)
                                               : QStringLiteral("full at ") + c.disk_full_at)
                         .toStdString());
        // Roots alternate between one with the user's files and one that does not exist yet,
        // starting with files.
        const QString root = data_root(n % 2 == 0, n);
        ++n;
        const auto before = tree(root);
        // The limit holds while the optional has a value. It lives outside the setup call because
        // the progress callback switches it on in the middle of that call.
        std::optional<FileSizeLimit> full;
        if (c.disk_full_at.isEmpty()) full.emplace(c.room);
        const kavo::Status made = kavo::create_installation(root, small([&](const QString& what) {
            if (what == c.disk_full_at) full.emplace(c.room);
        }));
        // Proves the limit was really in force; a step that was never announced would leave it
        // unset and the case would test nothing.
        ASSERT_TRUE(full && full->active());
        // Lifted before the second setup, which has to write whole files.
        full.reset();
        ASSERT_FALSE(made.ok());
        EXPECT_FALSE(made.error().isEmpty());
        EXPECT_EQ(tree(root), before);
        expect_setup_runs_again(root, before);
    }
}

TEST_F(InstallationSetup, AKilledSetupLeavesNoInstallationAndTheNextOneClearsWhatItLeft) {
    const QStringList announced = steps();
    int n = 0;
    for (const QString& step : announced) {
        SCOPED_TRACE(step.toStdString());
        // The parity is the reverse of the full disk test, where two extra cases come first. A
        // step that meets the user's files there meets a missing root here, and the other way
        // round.
        const QString root = data_root(n % 2 == 1, n);
        ++n;
        const auto before = tree(root);
        QProcess probe;
        // The setup runs in a separate process, since dying at the given step would otherwise take
        // the test down with it.
        probe.start(QStringLiteral(INSTALL_PROBE), {root, step});
        ASSERT_TRUE(probe.waitForFinished(60000));
        // A normal exit means the probe was not killed at the step, so the case would prove
        // nothing. Unlike after a full disk, leftovers are allowed at this point; the next setup
        // has to clear them.
        ASSERT_EQ(probe.exitStatus(), QProcess::CrashExit) << probe.readAllStandardError().toStdString();
        expect_setup_runs_again(root, before);
    }
}

TEST_F(InstallationTest, MissingConfigurationIsNamed) {
    QTemporaryDir empty;
    auto loaded = kavo::InstallConfig::load(empty.path());
    ASSERT_FALSE(loaded.ok());
    EXPECT_TRUE(loaded.error().contains(kavo::InstallConfig::file_path(empty.path())));

    QFile ini(kavo::InstallConfig::file_path(empty.path()));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[text]\ncode_page=Big5\n");
    // Closing flushes the text to disk before the file is loaded again.
    ini.close();
    loaded = kavo::InstallConfig::load(empty.path());
    ASSERT_FALSE(loaded.ok());
    // The file exists now but has no key, so the error must name the missing setting by section
    // and name, not the file alone.
    EXPECT_TRUE(loaded.error().contains(QStringLiteral("database/key")));
}

TEST_F(InstallationTest, SoundsAreWaveFiles) {
    for (const char* name : {"CHARGE.WAV", "DOORBEL2.WAV", "WAV505.WAV", "TELEPH1.WAV", "ALARM.WAV", "ding.wav"}) {
        // 44 bytes is the usual header of a plain PCM wave file. The assertion on the size stops a
        // short file before its parts are compared.
        const QByteArray head = file_head(folder() + QStringLiteral("/wav/") + QLatin1String(name), 44);
        ASSERT_EQ(head.size(), 44) << name;
        EXPECT_EQ(head.left(4), QByteArray("RIFF")) << name;
        // Bytes 4 to 7 hold a length that differs from file to file, so the comparison skips them
        // and resumes at byte 8.
        EXPECT_EQ(head.mid(8, 8), QByteArray("WAVEfmt ")) << name;
        const QFileInfo info(folder() + QStringLiteral("/wav/") + QLatin1String(name));
        // At 22050 samples a second and two bytes a sample, a fifth of a second is 8820 bytes;
        // with the header the file must be larger than 8864.
        EXPECT_GT(info.size(), 44 + 2 * 22050 / 5) << name;  // at least a fifth of a second
    }
}

// The chart's bars and the history hold the same sample bars.
class InstalledBarsTest : public InstallationFixture {
protected:
    // Replaces the fixture's short count, which gives two days, with the full demo count, so these
    // tests check as many bars as a real demo setup writes.
    int bar_count() const override { return kavo::kDemoBarCount; }
};

TEST_F(InstalledBarsTest, BarsLieOnTheSessionAndAreWellFormed) {
    for (const char* file : {"qupon1.fan", "qupon2.fan", "qupon3.fan", "qupon.fan"}) {
        SCOPED_TRACE(file);
        Database db = open(file);
        const char* table = QByteArray(file) == "qupon.fan" ? "tx5" : "ts5";
        auto st = db.prepare(QStringLiteral("SELECT stk_date, stk_hhmm, stk_o, stk_h, stk_l, stk_c, stk_qty FROM %1 "
                                            "ORDER BY stk_date, stk_hhmm").arg(QLatin1String(table)));
        ASSERT_TRUE(st.ok());
        int rows = 0;
        std::set<QString> days;
        int previous_date = 0;
        while (*st->step()) {
            ++rows;
            const auto date = kavo::roc_date_from_text(st->text(0));
            ASSERT_TRUE(date.has_value()) << st->text(0).toStdString();
            // Bars of one day share a date, so equal neighbours are fine; only a step back in time
            // is an error.
            ASSERT_GE(*date, previous_date);
            previous_date = *date;
            days.insert(st->text(0));
            const int time = st->text(1).toInt();
            ASSERT_EQ(st->text(1).size(), 4);
            // The time is read as a number, so 0850 becomes 850. The last condition rejects values
            // such as 1265 that fit the range and the five minute grid but are no clock time.
            ASSERT_TRUE(time >= 850 && time <= 1345 && time % 5 == 0 && time % 100 < 60) << time;
            const double o = st->real(2), h = st->real(3), l = st->real(4), c = st->real(5);
            ASSERT_TRUE(l <= std::min(o, c) && h >= std::max(o, c) && l > 0) << o << " " << h << " " << l << " " << c;
            ASSERT_GT(st->integer(6), 0);
        }
        EXPECT_GE(rows, kavo::kDemoBarCount);
        // From 08:50 to 13:45 is 295 minutes, which makes 59 steps of five minutes and so 60 bars
        // a day. A day cut short breaks the product.
        EXPECT_EQ(rows, int(days.size()) * 60);  // whole days of 08:50 to 13:45
        // Dates count years from 1911, so 2026 is written as 115 and 13 March 2026 as 1150313.
        EXPECT_EQ(previous_date, 1150313);       // the last day asked for
    }
}

TEST(SampleBars, SameSeedSameBars) {
    kavo::SampleBarPlan plan;
    plan.count = 600;
    plan.last_day = QDate(2026, 3, 15);  // a Sunday: moves back to Friday
    const auto a = kavo::generate_sample_bars(plan);
    const auto b = kavo::generate_sample_bars(plan);
    ASSERT_EQ(a.size(), 600);
    EXPECT_EQ(a.last().date, 1150313);
    for (qsizetype i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].close, b[i].close);
        ASSERT_EQ(a[i].volume, b[i].volume);
    }
    // A different seed must reach the prices; otherwise the equality above would also hold for a
    // generator that ignores it.
    plan.seed += 1;
    EXPECT_NE(kavo::generate_sample_bars(plan).last().close, a.last().close);
    // change is against the previous day's last close
    EXPECT_EQ(a[60].change, a[60].close - a[59].close);
    // Index 59 is the last bar of the first day. Index 61 is compared with it and not with its
    // neighbour 60, so the change builds up over the day.
    EXPECT_EQ(a[61].change, a[61].close - a[59].close);
}

TEST(SampleBars, TheDemoLeavesTheBarTableRoomForLiveDays) {
    // Whole days are rounded up: a count just under the capacity could still overrun it.
    const auto demo = kavo::generate_sample_bars(kavo::SampleBarPlan{});
    EXPECT_GE(demo.size(), kavo::kDemoBarCount);
    // Leaves ten more days, 600 bars, free after the demo.
    EXPECT_LE(demo.size() + 10 * kavo::kSampleBarsPerDay, kavo::kBarCapacity);
}

namespace {

// Stands in for the window that read_program_file reports to: it keeps the title for a test to
// check and ignores the button state.
class NoProgramWindow : public kavo::ProgramWindow {
public:
    void show_program_title(const QString& t) override { title = t; }
    void enable_message_buttons(bool) override {}
    QString title;
};

}  // namespace

TEST_F(InstallationFixture, TheCrossDemoTurnsLongAndShortWithMarksAndSoundsAndPassesTheLineCheck) {
    const kavo::DriveMapper drives(root.path());
    kavo::StrategyProgram program;
    NoProgramWindow window;
    const kavo::Status read =
        kavo::read_program_file(drives, QStringLiteral("c:\\mirvap\\demo_cross.rda"), kavo::CodePage::big5(), program, window);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    // The demo programs carry the installation's member code as their author.
    EXPECT_EQ(program.author_code, config.member_code);
    QList<kavo::payload::PositionChange<>> turns;
    for (int i = 1; i <= program.line_count; ++i) {
        // Line numbers start at 1 while the storage starts at 0, hence the i - 1 for the text and
        // the plain i for the number passed on.
        const auto tokens = kavo::split_tokens(program.program_lines[size_t(i - 1)], i);
        ASSERT_TRUE(tokens.ok());
        // Each line has to pass both checkers, the one for running and the one for editing, since
        // the demo can be used either way.
        EXPECT_FALSE(kavo::line_fault(*tokens, kavo::LineChecker::Runner, i).has_value()) << i;
        EXPECT_FALSE(kavo::line_fault(*tokens, kavo::LineChecker::Editor, i).has_value()) << i;
        if (kavo::function_code(tokens->front()) == kavo::fn::PositionChange)
            turns << *kavo::payload::decode_list<kavo::payload::PositionChange<>>(tokens->front());
    }
    ASSERT_EQ(turns.size(), 2);
    for (const kavo::payload::PositionChange<>& turn : turns) {
        ASSERT_EQ(kavo::payload::piece_count(turn), 10) << kavo::payload::list_pieces(turn).join(u'/').toStdString();
        EXPECT_EQ(turn.sound, QStringLiteral("1"));  // with its sound
        // The file named in the program must be among the sounds the setup installed.
        EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/wav/") + turn.sound_file)) << turn.sound_file.toStdString();
        EXPECT_EQ(turn.price, QStringLiteral("收盤價"));
    }
    EXPECT_TRUE(turns[0].action.startsWith(u'1'));  // open long
    EXPECT_TRUE(turns[1].action.startsWith(u'2'));  // open short
}

TEST_F(InstallationFixture, TheGeneratorDemoSettingsCompileToTheDemoProgram) {
    const kavo::DriveMapper drives(root.path());
    const auto file = kavo::read_generator_settings(drives, QStringLiteral("c:\\mirvap\\demo_generator.sda"), kavo::CodePage::big5());
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    kavo::GeneratorSettings settings = kavo::loaded_generator_settings({});
    kavo::ConditionGrids grids(kavo::kGeneratorGridCount, kavo::GridKind::Generator);
    // The file is laid over default settings and fills the grids as well, so this has to come
    // before the rows are read and compiled.
    kavo::apply_generator_file(*file, settings, grids);
    EXPECT_TRUE(settings.long_side.exit.stop_loss);
    kavo::GeneratorGridLines lines;
    for (int i = 0; i < kavo::kGeneratorGridCount; ++i) {
        for (const kavo::ConditionRow& row : grids.grid(i).rows) {
            EXPECT_TRUE(kavo::row_pairs(row)) << row.text.toStdString();
            EXPECT_FALSE(row.text.contains(QStringLiteral("　　"))) << "every token has a text: " << row.text.toStdString();
        }
        // Each grid's lines keep the grid's index, which is how the compiler receives them.
        lines[size_t(i)] = grids.grid(i).lines();
    }
    const auto compiled = kavo::compile_strategy(settings, lines);
    ASSERT_TRUE(compiled.ok()) << compiled.error().toStdString();
    kavo::StrategyProgram program;
    NoProgramWindow window;
    ASSERT_TRUE(kavo::read_program_file(drives, QStringLiteral("c:\\mirvap\\demo_generator.rda"), kavo::CodePage::big5(),
                                        program, window)
                    .ok());
    EXPECT_EQ(program.author_code, config.member_code);
    for (int i = 1; i <= program.line_count; ++i) {
        // The installed program must equal what its own settings compile to, line by line, so the
        // two demo files cannot drift apart.
        EXPECT_EQ(program.program_lines[size_t(i - 1)], compiled->value(i - 1)) << i;
        const auto tokens = kavo::split_tokens(program.program_lines[size_t(i - 1)], i);
        ASSERT_TRUE(tokens.ok());
        EXPECT_FALSE(kavo::line_fault(*tokens, kavo::LineChecker::Runner, i).has_value()) << i;
    }
}

TEST_F(InstallationFixture, TheSniperDemoSettingsCompileToTheDayTradeProgram) {
    const kavo::DriveMapper drives(root.path());
    const auto file = kavo::read_sniper_settings(drives, QStringLiteral("c:\\mirvap\\demo_sniper.qda"), kavo::CodePage::big5());
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    kavo::SniperSettings settings = kavo::loaded_sniper_settings({});
    kavo::ConditionGrids grids(kavo::kSniperGridCount, kavo::GridKind::Sniper);
    kavo::apply_sniper_file(*file, settings, grids);
    EXPECT_TRUE(settings.long_side);
    EXPECT_TRUE(settings.stop_loss);
    // Both grids must hold exactly one row: the text check below reads row 0, and the two grids
    // are then compiled as separate arguments.
    ASSERT_EQ(grids.grid(0).row_count(), 1);
    ASSERT_EQ(grids.grid(1).row_count(), 1);
    EXPECT_EQ(grids.grid(0).rows[0].text, QStringLiteral("If　5分_均線交叉( 5 , 20 )　=　是　And　交叉類型　=　1　Then"));
    const auto compiled = kavo::compile_day_trade(settings, grids.grid(0).lines(), grids.grid(1).lines());
    ASSERT_TRUE(compiled.ok()) << compiled.error().toStdString();
    kavo::StrategyProgram program;
    NoProgramWindow window;
    ASSERT_TRUE(kavo::read_program_file(drives, QStringLiteral("c:\\mirvap\\qtrd.rda"), kavo::CodePage::big5(), program, window)
                    .ok());
    EXPECT_EQ(window.title, QStringLiteral("當沖狙擊範例"));
    // Checked before the loop, which runs over the installed program's lines; equal counts mean
    // that no compiled line goes uncompared.
    ASSERT_EQ(program.line_count, compiled->size());
    for (int i = 1; i <= program.line_count; ++i) {
        EXPECT_EQ(program.program_lines[size_t(i - 1)], compiled->value(i - 1)) << i;
        const auto tokens = kavo::split_tokens(program.program_lines[size_t(i - 1)], i);
        ASSERT_TRUE(tokens.ok());
        EXPECT_FALSE(kavo::line_fault(*tokens, kavo::LineChecker::Runner, i).has_value()) << i;
    }
}
