/*
 * Checks the translation between drive paths such as c:\mirvap\x and host paths under a data root,
 * where each drive is a folder named by its letter. A path is first normalised as text, then
 * matched name by name against the disk without regard to case, and refused if a symbolic link
 * leads out of the root; system_path goes the other way. The fixtures build a fresh tree of
 * folders, files and links before each test. Some tests set the KAVO_ROOT environment variable,
 * which belongs to the whole process, so they unset it again.
 */
#include "platform/virtual_drive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <string>

using kavo::DriveMapper;

// normalise works on the text alone and needs no mapper or folder. The result has a small drive
// letter, single backslashes and no trailing one except at the drive's root; the case of the other
// names is kept.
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
            // EXPECT_FALSE lets the test go on after a failure, so the error is read only when
            // there is one.
            if (!result.ok()) {
                // The message quotes the path as the caller gave it, apart from the blanks around
                // it.
                EXPECT_TRUE(result.error().contains(QString::fromUtf8(c.in).trimmed())) << c.in;
            }
        }
    }
}

// A data root with mixed case in its names, so that a test can tell the spelling on disk from the
// spelling in the request.
class DriveMapperOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("c/MirVap/Sub"));
        // Opening the file for writing is enough to create it; it stays empty and closes when f
        // goes out of scope.
        QFile f(dir.path() + QStringLiteral("/c/MirVap/Qupon.FAN"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Used as the data root. It is new for each test and is removed with the fixture, so tests
    // cannot see each other's files.
    QTemporaryDir dir;
};

TEST_F(DriveMapperOnDisk, MatchesExistingNamesIgnoringCase) {
    DriveMapper mapper(dir.path());
    // Each part that exists takes its spelling from the disk: mirvap becomes MirVap and qupon.fan
    // becomes Qupon.FAN. On a host that tells case apart, the path would not open otherwise.
    EXPECT_EQ(*mapper.host_path(QStringLiteral("c:\\mirvap\\qupon.fan")), dir.path() + QStringLiteral("/c/MirVap/Qupon.FAN"));
    EXPECT_EQ(*mapper.host_path(QStringLiteral("C:/MIRVAP/sub")), dir.path() + QStringLiteral("/c/MirVap/Sub"));
    EXPECT_TRUE(mapper.exists(QStringLiteral("c:\\MIRVAP\\QUPON.fan")));
    // The same path on d: is missing because the tree has no d folder; drives do not stand in for
    // one another.
    EXPECT_FALSE(mapper.exists(QStringLiteral("d:\\mirvap\\qupon.fan")));
}

TEST_F(DriveMapperOnDisk, NewNamesKeepTheirSpelling) {
    DriveMapper mapper(dir.path());
    // The folder exists and takes the spelling on disk, while New1.rda matches nothing and stays
    // as typed, ready to be created under that name.
    EXPECT_EQ(*mapper.host_path(QStringLiteral("c:\\mirvap\\New1.rda")), dir.path() + QStringLiteral("/c/MirVap/New1.rda"));
    // A drive without a folder still gives a path, so a first file on it can be named.
    EXPECT_EQ(*mapper.host_path(QStringLiteral("f:\\x\\y.txt")), dir.path() + QStringLiteral("/f/x/y.txt"));
}

TEST_F(DriveMapperOnDisk, NeverLeavesTheDrive) {
    DriveMapper mapper(dir.path());
    EXPECT_FALSE(mapper.host_path(QStringLiteral("c:\\..\\d\\x")).ok());
    // The first ".." leaves mirvap for the root of c:, and the second already has nothing to take
    // away. The path is refused and not cut down to c:\x.
    EXPECT_FALSE(mapper.host_path(QStringLiteral("c:\\mirvap\\..\\..\\..\\x")).ok());
    // Inside the drive ".." is fine.
    EXPECT_EQ(*mapper.host_path(QStringLiteral("c:\\mirvap\\sub\\..\\qupon.fan")), dir.path() + QStringLiteral("/c/MirVap/Qupon.FAN"));
}

TEST(DriveMapperRoot, FromEnvironment) {
    // The trailing slash is there to be removed: callers join the root and a drive with a slash of
    // their own.
    qputenv("KAVO_ROOT", "/tmp/kavo-root-test/");
    EXPECT_EQ(DriveMapper::default_root(), QStringLiteral("/tmp/kavo-root-test"));
    // With the variable gone, the root falls back to a folder under the user's home.
    qunsetenv("KAVO_ROOT");
    EXPECT_EQ(DriveMapper::default_root(), QDir::homePath() + QStringLiteral("/.local/share/kavo"));
}

// Symbolic links in the data root: some lead out of it (to /etc, to a folder beside the root, to
// a missing file out there), some stay inside.
class DriveMapperLinks : public DriveMapperOnDisk {
protected:
    void SetUp() override {
        // The base tree has to be there first, because several links below are created inside
        // c/MirVap.
        DriveMapperOnDisk::SetUp();
        ASSERT_TRUE(outside.isValid());
        QFile secret(outside.path() + QStringLiteral("/secret.txt"));
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        const QString c = dir.path() + QStringLiteral("/c/");
        // Each pair is the target and then the link. A relative target counts from the link's own
        // folder: hop leads to c/etc and from there to /etc, two steps, and loop leads to itself.
        // ghost.txt and later.txt point to files that do not exist, the first outside the root and
        // the second inside it.
        const QPair<QString, QString> links[] = {
            {QStringLiteral("/etc"), c + QStringLiteral("etc")},
            {QStringLiteral("/etc/passwd"), c + QStringLiteral("passwd")},
            {QStringLiteral("/etc"), dir.path() + QStringLiteral("/d")},
            {outside.path(), c + QStringLiteral("MirVap/Out")},
            {outside.path() + QStringLiteral("/new.txt"), c + QStringLiteral("ghost.txt")},
            {QStringLiteral("etc"), c + QStringLiteral("hop")},
            {QStringLiteral("loop"), c + QStringLiteral("loop")},
            {c + QStringLiteral("MirVap"), c + QStringLiteral("Inner")},
            {QStringLiteral("MirVap/Sub"), c + QStringLiteral("rel")},
            {QStringLiteral("c"), dir.path() + QStringLiteral("/e")},
            {QStringLiteral("Qupon.FAN"), c + QStringLiteral("MirVap/Mine.fan")},
            {QStringLiteral("Sub/later.txt"), c + QStringLiteral("MirVap/later.txt")},
        };
        for (const auto& [target, link] : links) ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
    }

    // Shared by the tests for the plain root and for a root that is itself a link, so both must
    // refuse the same paths.
    void expect_refused(const DriveMapper& mapper) const {
        // The list holds existing files, new names below a folder outside, and spellings in other
        // case, since case matching also finds the links. The paths through inner and e: first
        // follow a link that stays inside and then one that leads out, so checking the first link
        // alone would let them pass.
        const char* paths[] = {
            "c:\\etc", "c:\\etc\\passwd", "C:\\ETC\\PASSWD", "c:\\etc\\kavo-new.txt", "c:\\etc\\new\\deeper\\x.txt",
            "c:\\passwd", "d:", "d:\\passwd", "D:\\NEW.TXT", "c:\\mirvap\\out", "c:\\mirvap\\out\\secret.txt",
            "c:\\mirvap\\OUT\\new.txt", "c:\\ghost.txt", "c:\\hop\\passwd", "c:\\hop\\new.txt", "c:\\loop",
            "c:\\loop\\x", "c:\\inner\\out\\secret.txt", "e:\\etc\\passwd",
            // Where a missing target would be created is not looked into, even when it is inside.
            "c:\\mirvap\\later.txt",
        };
        for (const char* path : paths) {
            const QString windows = QString::fromUtf8(path);
            const auto host = mapper.host_path(windows);
            // The streamed text is evaluated only when the assertion fails, and then host does
            // hold a path to print.
            ASSERT_FALSE(host.ok()) << path << " -> " << host->toStdString();
            EXPECT_TRUE(host.error().contains(QStringLiteral("路徑超出磁碟範圍"))) << path;
            // Files such as /etc/passwd are there on the host, so both questions must answer no
            // because of where the path leads, not because nothing is found.
            EXPECT_FALSE(mapper.exists(windows)) << path;
            EXPECT_FALSE(kavo::file_exists(mapper, windows)) << path;
        }
    }

    // A second temporary folder beside the root, with a real file in it that the links can reach.
    QTemporaryDir outside;
};

TEST_F(DriveMapperLinks, LinksOutOfTheRootAreRefused) {
    expect_refused(DriveMapper(dir.path()));
}

TEST_F(DriveMapperLinks, LinksWithinTheRootWork) {
    const DriveMapper mapper(dir.path());
    struct Case {
        const char* in;
        const char* host;  // under the root
        bool exists;
    };
    // The result keeps the link's name and does not put the link's target in its place:
    // c:\inner\qupon.fan gives /c/Inner/Qupon.FAN, not /c/MirVap/Qupon.FAN. Names after a link may
    // be missing, as in rel\new\x.txt, and then keep their spelling.
    const Case cases[] = {
        {"c:\\inner\\qupon.fan", "/c/Inner/Qupon.FAN", true},
        {"c:\\INNER\\new.rda", "/c/Inner/new.rda", false},
        {"c:\\rel", "/c/rel", true},
        {"c:\\rel\\new\\x.txt", "/c/rel/new/x.txt", false},
        {"e:\\mirvap\\sub", "/e/MirVap/Sub", true},
        {"c:\\mirvap\\mine.fan", "/c/MirVap/Mine.fan", true},
    };
    for (const Case& c : cases) {
        const auto host = mapper.host_path(QString::fromUtf8(c.in));
        ASSERT_TRUE(host.ok()) << c.in << ": " << host.error().toStdString();
        EXPECT_EQ(*host, dir.path() + QString::fromUtf8(c.host)) << c.in;
        EXPECT_EQ(mapper.exists(QString::fromUtf8(c.in)), c.exists) << c.in;
    }
    EXPECT_TRUE(kavo::file_exists(mapper, QStringLiteral("c:\\inner\\qupon.fan")));
}

TEST_F(DriveMapperLinks, ARootReachedThroughALinkStillWorks) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // This link stands in a folder of its own, so the root's path as text and the place it leads
    // to have nothing in common. Comparing a followed path with the root as typed would refuse
    // every file.
    const QString link = elsewhere.path() + QStringLiteral("/link-to-root");
    ASSERT_TRUE(QFile::link(dir.path(), link));
    qputenv("KAVO_ROOT", link.toUtf8());
    const DriveMapper mapper(DriveMapper::default_root());
    // The variable is read when default_root is called. The mapper has its root by now and must go
    // on working without the variable.
    qunsetenv("KAVO_ROOT");
    // The host path starts with the link as it was given, not with the folder behind it.
    EXPECT_EQ(*mapper.host_path(QStringLiteral("c:\\mirvap\\qupon.fan")), link + QStringLiteral("/c/MirVap/Qupon.FAN"));
    EXPECT_TRUE(kavo::file_exists(mapper, QStringLiteral("c:\\mirvap\\qupon.fan")));
    EXPECT_EQ(*mapper.host_path(QStringLiteral("c:\\mirvap\\new.rda")), link + QStringLiteral("/c/MirVap/new.rda"));
    EXPECT_TRUE(mapper.exists(QStringLiteral("c:\\inner\\sub")));
    expect_refused(mapper);
}

TEST(DriveMapperRoot, ARootYetToBeCreatedNamesNewFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const DriveMapper mapper(dir.path() + QStringLiteral("/not-yet"));
    // Nothing exists to compare with, so every name keeps the spelling of the request and the
    // missing root is not an error.
    EXPECT_EQ(*mapper.host_path(QStringLiteral("c:\\mirvap\\qupon.fan")), dir.path() + QStringLiteral("/not-yet/c/mirvap/qupon.fan"));
}

// Host paths back to the system's form. The data root "kavo" sits beside a sibling "kavo2", a
// folder "outside" and a link "link" to the root.
class DriveMapperBack : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(top.isValid());
        const QDir t(top.path());
        // G shows that a drive folder may have a capital letter, and cc that a folder with two
        // letters is no drive. kavo2 begins with the same text as the root, so a test of the
        // prefix without the slash would take it for part of the root.
        for (const char* folder : {"kavo/c/mirvap/Sub/Deep", "kavo/G/Data", "kavo/cc", "kavo2/c/mirvap", "outside"}) {
            ASSERT_TRUE(t.mkpath(QString::fromUtf8(folder)));
        }
        // A colon, a backslash and a blank at the end are legal in a host file name, but a drive
        // path cannot carry them: the first is refused, the second separates folders and the third
        // is trimmed.
        for (const char* file : {"kavo/c/mirvap/demo.rda", "kavo/G/Data/Bars.TXT", "kavo/cc/x.rda", "kavo/demo.rda",
                                 "kavo2/c/mirvap/demo.rda", "outside/secret.txt", "kavo/c/a:b.txt",
                                 "kavo/c/back\\slash.txt", "kavo/c/end.txt "}) {
            QFile f(at(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file;
        }
        // The targets are relative to the folder of the link: from kavo/c, ../../outside goes up
        // to the temporary folder and down into outside.
        const QPair<const char*, const char*> links[] = {
            {"kavo", "link"},
            {"mirvap", "kavo/c/inner"},
            {"c", "kavo/e"},
            {"../../outside", "kavo/c/out"},
            {"../../outside/new.txt", "kavo/c/ghost.txt"},
        };
        for (const auto& [target, link] : links) ASSERT_TRUE(QFile::link(QString::fromUtf8(target), at(link))) << link;
    }

    QString at(const char* below_top) const { return top.path() + u'/' + QString::fromUtf8(below_top); }

    QTemporaryDir top;
};

// The file a host path names, as the kernel reads it: its folder with every link and ".." followed,
// and its own name.
std::string named_file(QString path) {
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    // Only the folder is resolved. The file itself may be missing, which realpath would refuse,
    // and a link in last place keeps its own name.
    const qsizetype slash = path.lastIndexOf(u'/');
    // Given a null buffer, realpath allocates the result, which the caller must free once it has
    // been copied.
    char* folder = ::realpath(QFile::encodeName(path.left(slash)).constData(), nullptr);
    if (!folder) return "<no folder>: " + path.toStdString();
    const std::string named = std::string(folder) + '/' + path.mid(slash + 1).toStdString();
    std::free(folder);
    return named;
}

TEST_F(DriveMapperBack, HostPathsBackToTheDrives) {
    struct Case {
        const char* host;    // below the temporary folder
        const char* system;  // nullptr: on none of the drives
    };
    // The drive letter becomes small while the names keep their case: kavo/G/Data/Bars.TXT is
    // g:\Data\Bars.TXT. In kavo/c/out/../kavo the link leads to outside, so ".." arrives in the
    // temporary folder and the path enters the root again; reducing ".." as text would give
    // kavo/c/kavo. DEMO.rda is refused because host_path would find demo.rda in its place.
    const Case cases[] = {
        {"kavo/c/mirvap/demo.rda", "c:\\mirvap\\demo.rda"},
        {"kavo/c/mirvap/new.rda", "c:\\mirvap\\new.rda"},
        {"kavo/c", "c:\\"},
        {"kavo/c/", "c:\\"},
        {"kavo/c/mirvap/Sub/Deep/x.txt", "c:\\mirvap\\Sub\\Deep\\x.txt"},
        {"kavo/G/Data/Bars.TXT", "g:\\Data\\Bars.TXT"},
        {"kavo/c/mirvap/Sub/../demo.rda", "c:\\mirvap\\demo.rda"},
        {"kavo/c/inner/demo.rda", "c:\\inner\\demo.rda"},
        {"kavo/e/mirvap/demo.rda", "e:\\mirvap\\demo.rda"},
        {"link/c/mirvap/demo.rda", "c:\\mirvap\\demo.rda"},
        // ".." after a link goes up from where the link leads.
        {"kavo/c/out/../kavo/c/mirvap/demo.rda", "c:\\mirvap\\demo.rda"},
        {"kavo", nullptr},
        {"kavo/demo.rda", nullptr},
        {"kavo/cc/x.rda", nullptr},
        {"outside/secret.txt", nullptr},
        {"kavo2/c/mirvap/demo.rda", nullptr},
        {"kavo/c/../../outside/secret.txt", nullptr},
        {"kavo/c/out/secret.txt", nullptr},
        {"kavo/c/out/new.txt", nullptr},
        {"kavo/c/out/../outside/secret.txt", nullptr},
        {"kavo/c/ghost.txt", nullptr},
        // Names that host_path would read as another file, or not at all.
        {"kavo/c/mirvap/DEMO.rda", nullptr},
        {"kavo/c/a:b.txt", nullptr},
        {"kavo/c/back\\slash.txt", nullptr},
        {"kavo/c/end.txt ", nullptr},
        {"", nullptr},
    };
    // The same answers whether the mapper was given the root or the link to it.
    for (const char* root : {"kavo", "link"}) {
        const DriveMapper mapper(at(root));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(root) + ": " + c.host);
            // An empty case stays an empty path; at() would turn it into the temporary folder
            // itself.
            const QString host = *c.host ? at(c.host) : QString();
            const std::optional<QString> system = mapper.system_path(host);
            if (!c.system) {
                EXPECT_FALSE(system.has_value()) << system->toStdString();
                continue;
            }
            ASSERT_TRUE(system.has_value());
            EXPECT_EQ(system->toStdString(), c.system);
            // An answer must lead back to the file it came from. The two paths may differ as text,
            // for instance when the file was given through "link" and the mapper's root is "kavo",
            // so the files they name are compared.
            const auto back = mapper.host_path(*system);
            ASSERT_TRUE(back.ok()) << back.error().toStdString();
            EXPECT_EQ(named_file(*back), named_file(host));
        }
    }
}
