#include "platform/virtual_drive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using kavo::DriveMapper;

TEST(DriveMapperNormalise, Forms) {
    struct Case {
        const char* in;
        const char* out;  // nullptr: refused
    };
    const Case cases[] = {
        {"c:\\mirvap\\qupon.fan", "c:\\mirvap\\qupon.fan"},
        {"C:/MirVap/qupon.fan", "c:\\MirVap\\qupon.fan"},
        {"d:", "d:\\"},
        {"e:\\", "e:\\"},
        {"c:\\a\\.\\b\\..\\c.txt", "c:\\a\\c.txt"},
        {"c:\\\\a\\\\b", "c:\\a\\b"},
        {"  c:\\cmd.txt  ", "c:\\cmd.txt"},
        {"c:\\a\\..", "c:\\"},
        {"c:\\..", nullptr},
        {"c:\\a\\..\\..\\etc\\passwd", nullptr},
        {"c:/../../etc", nullptr},
        {"mirvap\\qupon.fan", nullptr},
        {"\\mirvap", nullptr},
        {"", nullptr},
        {"1:\\x", nullptr},
        {"c:\\a:b", nullptr},
        {"c:\\a\\b?.txt", nullptr},
    };
    for (const Case& c : cases) {
        const auto result = DriveMapper::normalise(QString::fromUtf8(c.in));
        if (c.out) {
            ASSERT_TRUE(result.ok()) << c.in << ": " << result.error().toStdString();
            EXPECT_EQ(result->toStdString(), c.out) << c.in;
        } else {
            EXPECT_FALSE(result.ok()) << c.in;
            if (!result.ok()) {
                EXPECT_TRUE(result.error().contains(QString::fromUtf8(c.in).trimmed())) << c.in;
            }
        }
    }
}

class DriveMapperOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("c/MirVap/Sub"));
        QFile f(dir.path() + QStringLiteral("/c/MirVap/Qupon.FAN"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
};

TEST_F(DriveMapperOnDisk, MatchesExistingNamesIgnoringCase) {
    DriveMapper mapper(dir.path());
    EXPECT_EQ(*mapper.host_path(QStringLiteral("c:\\mirvap\\qupon.fan")), dir.path() + QStringLiteral("/c/MirVap/Qupon.FAN"));
    EXPECT_EQ(*mapper.host_path(QStringLiteral("C:/MIRVAP/sub")), dir.path() + QStringLiteral("/c/MirVap/Sub"));
    EXPECT_TRUE(mapper.exists(QStringLiteral("c:\\MIRVAP\\QUPON.fan")));
    EXPECT_FALSE(mapper.exists(QStringLiteral("d:\\mirvap\\qupon.fan")));
}

TEST_F(DriveMapperOnDisk, NewNamesKeepTheirSpelling) {
    DriveMapper mapper(dir.path());
    EXPECT_EQ(*mapper.host_path(QStringLiteral("c:\\mirvap\\New1.rda")), dir.path() + QStringLiteral("/c/MirVap/New1.rda"));
    EXPECT_EQ(*mapper.host_path(QStringLiteral("f:\\x\\y.txt")), dir.path() + QStringLiteral("/f/x/y.txt"));
}

TEST_F(DriveMapperOnDisk, NeverLeavesTheDrive) {
    DriveMapper mapper(dir.path());
    EXPECT_FALSE(mapper.host_path(QStringLiteral("c:\\..\\d\\x")).ok());
    EXPECT_FALSE(mapper.host_path(QStringLiteral("c:\\mirvap\\..\\..\\..\\x")).ok());
    // Inside the drive ".." is fine.
    EXPECT_EQ(*mapper.host_path(QStringLiteral("c:\\mirvap\\sub\\..\\qupon.fan")), dir.path() + QStringLiteral("/c/MirVap/Qupon.FAN"));
}

TEST(DriveMapperRoot, FromEnvironment) {
    qputenv("KAVO_ROOT", "/tmp/kavo-root-test/");
    EXPECT_EQ(DriveMapper::default_root(), QStringLiteral("/tmp/kavo-root-test"));
    qunsetenv("KAVO_ROOT");
    EXPECT_EQ(DriveMapper::default_root(), QDir::homePath() + QStringLiteral("/.local/share/kavo"));
}
