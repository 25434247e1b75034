/*
 * Checks that an installation's settings survive a save and a load, and that a failed save leaves
 * the former contents in place. The tests start from sample(), change the fields they are about
 * and save into the fixture's temporary folder. They then load the file again, or look at its
 * bytes, its mode and the folder's entries. The entries matter as much as the returned status,
 * since a leftover temporary file would show up beside kavo.ini.
 */
#include "platform/install_config.h"

#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

using kavo::InstallConfig;

namespace {

// Fields not set here, member_code among them, keep the defaults of InstallConfig.
InstallConfig sample() {
    InstallConfig config;
    config.db_key = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    config.default_password_hash = QStringLiteral("sha256$00$00");
    config.default_password_hint = QStringLiteral("請輸入三位數字密碼");
    config.default_sms_password = QStringLiteral("123456");
    config.training_site = QStringLiteral("http://training.example/");
    for (int i = 0; i < 4; ++i) config.default_connection_codes[i] = QStringLiteral("code%1").arg(i);
    return config;
}

// Compares with EXPECT, so one run reports each listed field that differs. A field added to
// InstallConfig needs a line here, or its loss in the file goes unnoticed.
void expect_same(const InstallConfig& a, const InstallConfig& b) {
    EXPECT_EQ(a.db_key, b.db_key);
    EXPECT_EQ(a.code_page, b.code_page);
    EXPECT_EQ(a.data_site, b.data_site);
    EXPECT_EQ(a.remote_sql_password, b.remote_sql_password);
    EXPECT_EQ(a.remote_sql_connection, b.remote_sql_connection);
    EXPECT_EQ(a.sms_gateway, b.sms_gateway);
    EXPECT_EQ(a.training_site, b.training_site);
    EXPECT_EQ(a.default_connection_codes, b.default_connection_codes);
    EXPECT_EQ(a.default_password_hint, b.default_password_hint);
    EXPECT_EQ(a.default_password_hash, b.default_password_hash);
    EXPECT_EQ(a.default_sms_account, b.default_sms_account);
    EXPECT_EQ(a.default_sms_password, b.default_sms_password);
    EXPECT_EQ(a.default_mobile, b.default_mobile);
    EXPECT_EQ(a.member_code, b.member_code);
}

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives a text of its own, so it does not pass for an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

mode_t mode_of(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Drops the file type bits. The struct starts zeroed, so a stat that fails without filling it
    // gives 0, which cannot equal 0600.
    return st.st_mode & 07777;
}

class InstallConfigSave : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString ini() const { return InstallConfig::file_path(dir.path()); }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(InstallConfigSave, EveryValueComesBackAsItWasWritten) {
    // Each is a character the ini form gives a meaning of its own.
    const char16_t* values[] = {u"a,b",  u"a;b",      u"k=v",   u"say \"hi\"", u"c:\\mirvap\\x", u"\\",
                                u"@Variant(x)", u"@@", u"  padded  ", u"#not a comment", u"%41%U0041",
                                u"[web]", u"line\nnext\ttab\r", u"台指期 ＫＤ", u"{host};PWD={password}"};
    // Each pass saves over the file of the one before. A reader that decoded percent signs would
    // turn %41 into A, and one that trimmed would lose the blanks around "padded".
    for (const char16_t* value : values) {
        SCOPED_TRACE(QString::fromUtf16(value).toStdString());
        InstallConfig config = sample();
        const QString text = QString::fromUtf16(value);
        config.data_site = text;
        config.remote_sql_connection = text;
        config.default_password_hint = text;
        config.default_sms_password = text;
        config.default_connection_codes[3] = text;
        // The key is no longer plain hex digits after this, and load is still expected to give it
        // back unchanged.
        config.db_key += text;
        ASSERT_TRUE(config.save(dir.path()).ok());
        auto loaded = InstallConfig::load(dir.path());
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        expect_same(*loaded, config);
    }
}

TEST_F(InstallConfigSave, OwnerOnlyWhateverTheUmaskAndNoTemporaryFileIsLeft) {
    // With a umask of 0 nothing is masked from the mode a file is created with, so 0600 has to
    // come from save itself.
    const mode_t old_umask = ::umask(0);
    const auto saved = sample().save(dir.path());
    // Over an older file that others could read.
    QFile::setPermissions(ini(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const auto again = sample().save(dir.path());
    ::umask(old_umask);
    // Checked after the umask is back: it holds for the whole process, and a failed ASSERT would
    // return before restoring it.
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
    ASSERT_TRUE(again.ok()) << again.error().toStdString();
    EXPECT_EQ(mode_of(ini()), mode_t(0600));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("kavo.ini")});
}

TEST_F(InstallConfigSave, AFailedSaveIsReportedAndLeavesTheOldFile) {
    const InstallConfig old = sample();
    ASSERT_TRUE(old.save(dir.path()).ok());
    const QByteArray before = bytes_of(ini());
    InstallConfig changed = sample();
    // The new key has 64 digits like the old one, so the new file should be as long as the old,
    // and a limit of before.size() - 1 falls one byte short.
    changed.db_key = QStringLiteral("ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100");

    struct Case {
        const char* what;
        rlim_t disk_room;  // bytes a file may grow to; RLIM_INFINITY: no limit
        QString hint;
    };
    const Case cases[] = {
        {"no room at all", 0, changed.default_password_hint},
        {"room for a part of the file", 64, changed.default_password_hint},
        {"room for all but the last byte", rlim_t(before.size() - 1), changed.default_password_hint},
        {"a character the file cannot hold", RLIM_INFINITY, QStringLiteral("bell\a?\x01")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallConfig attempt = changed;
        attempt.default_password_hint = c.hint;
        kavo::Status saved;
        {
            // The limit is meant for save alone, so it is scoped to this block and the checks
            // below run outside it.
            FileSizeLimit full(c.disk_room);
            ASSERT_TRUE(c.disk_room == RLIM_INFINITY || full.active());
            saved = attempt.save(dir.path());
        }
        ASSERT_FALSE(saved.ok());
        EXPECT_TRUE(saved.error().contains(ini())) << saved.error().toStdString();
        EXPECT_EQ(bytes_of(ini()), before);
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("kavo.ini")});
    }

    // With room again the same save goes through.
    ASSERT_TRUE(changed.save(dir.path()).ok());
    auto loaded = InstallConfig::load(dir.path());
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    expect_same(*loaded, changed);
}

TEST_F(InstallConfigSave, AFileThatCannotTakeTheOldOnesPlaceIsAFailure) {
    // A folder stands where the file belongs, and a file cannot be renamed over a folder. The
    // child inside shows that the folder was not emptied either.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("kavo.ini/inside")));
    const auto saved = sample().save(dir.path());
    ASSERT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().contains(ini()));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("kavo.ini")});
    EXPECT_EQ(entries(ini()), QStringList{QStringLiteral("inside")});
}

TEST_F(InstallConfigSave, MemberCodeIsCheckedAtLoad) {
    // The last two codes are one digit short and end in G, which is no hex digit.
    const struct { const char* code; bool loads; } cases[] = {
        {"", true},  // an installation made before it was kept
        {"0F3A9C2E-1B4D-4E8F-9A6B-3C5D7E9F1A2B", true},
        {"0f3a9c2e-1b4d-4e8f-9a6b-3c5d7e9f1a2b", false},  // the author-code table has no small letters
        {"0F3A9C2E-1B4D-4E8F-9A6B-3C5D7E9F1A2", false},
        {"0F3A9C2E-1B4D-4E8F-9A6B-3C5D7E9F1A2G", false},
    };
    for (const auto& c : cases) {
        InstallConfig config = sample();
        config.member_code = QString::fromLatin1(c.code);
        // Save has to accept the malformed codes too, so that load is the one to refuse them.
        ASSERT_TRUE(config.save(dir.path()).ok());
        const auto loaded = InstallConfig::load(dir.path());
        EXPECT_EQ(loaded.ok(), c.loads) << c.code;
        if (loaded) { EXPECT_EQ(loaded->member_code, config.member_code); }
        if (!loaded) { EXPECT_EQ(loaded.kind(), kavo::ErrorKind::InvalidArgument); }
    }
}
