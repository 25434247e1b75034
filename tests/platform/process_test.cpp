/*
 * Checks how a command line with a drive path becomes a program and its arguments, and how that
 * program is started. The fixture builds a small drive c: in a temporary folder with a runnable
 * script, a plain file and a folder. One test walks through the refusals, one looks at the split
 * command without running it, and one starts the script and reads back the arguments it received.
 */
#include "platform/process.h"

#include "support/pump.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using kavo::DriveMapper;

namespace {

// A data root with drive c: holding a script, a plain file and a folder.
class ProcessFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("c/tools/sub")));
        script = root.path() + QStringLiteral("/c/tools/mark.sh");
        // Writes its arguments beside itself, so that the test sees that it ran and with what.
        write(script, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/ran.txt.part\"\n"
                      "mv \"$(dirname \"$0\")/ran.txt.part\" \"$(dirname \"$0\")/ran.txt\"\n");
        // The execute bit sets the script apart from plain.txt, which is written without it and is
        // refused for that reason.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write(root.path() + QStringLiteral("/c/tools/plain.txt"), "not a program\n");
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir root;
    QString script;
};

}  // namespace

TEST_F(ProcessFixture, RefusesWhatIsNoExecutableOnADrive) {
    const DriveMapper d(root.path());
    struct Case {
        const char* command_line;
        const char* message_part;
    };
    // A program needs a drive path: /bin/sh is refused though it exists on the host, and sh is not
    // searched for. Steps upwards may not leave the drive, so the path to bin\sh fails as out of
    // range before it could reach the host's own folders.
    const Case cases[] = {
        {"", "空的"},
        {"   ", "空的"},
        {"/bin/sh -c true", "系統磁碟"},
        {"sh mark.sh", "系統磁碟"},
        {"c:\\..\\..\\bin\\sh", "超出磁碟範圍"},
        {"c:\\tools\\missing.exe", "不存在"},
        {"c:\\tools\\sub", "不是檔案"},
        {"c:\\tools\\plain.txt", "不是可執行檔"},
    };
    for (const Case& c : cases) {
        const kavo::Status started = kavo::start_program(d, QString::fromUtf8(c.command_line));
        ASSERT_FALSE(started.ok()) << c.command_line;
        EXPECT_TRUE(started.error().contains(QString::fromUtf8(c.message_part)))
            << c.command_line << ": " << started.error().toStdString();
    }
}

TEST_F(ProcessFixture, SplitsQuotedArgumentsWithoutAShell) {
    const DriveMapper d(root.path());
    // The drive path is found although its case differs from the names on disk. Blanks outside
    // quotes split the arguments and nothing else does, so $HOME;rm stays one piece with its
    // dollar sign and semicolon.
    auto command = kavo::resolve_program_command(d, QStringLiteral("C:\\TOOLS\\Mark.sh \"two words\" $HOME;rm x"));
    ASSERT_TRUE(command.ok()) << command.error().toStdString();
    EXPECT_EQ(command->program, QFileInfo(script).absoluteFilePath());
    EXPECT_EQ(command->arguments, (QStringList{QStringLiteral("two words"), QStringLiteral("$HOME;rm"), QStringLiteral("x")}));
}

TEST_F(ProcessFixture, StartsTheProgramDetached) {
    const DriveMapper d(root.path());
    ASSERT_TRUE(kavo::start_program(d, QStringLiteral("c:\\tools\\mark.sh a \"b c\" $HOME")).ok());
    const QString ran = root.path() + QStringLiteral("/c/tools/ran.txt");
    // The program runs on its own; the test waits for its file.
    ASSERT_TRUE(pump_until([&] { return QFile::exists(ran); }, std::chrono::seconds(20)));
    // The script writes under another name and renames the file when it is done, so ran.txt is
    // complete as soon as it exists.
    QFile f(ran);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // No shell expanded $HOME.
    EXPECT_EQ(f.readAll(), QByteArray("a|b c|$HOME|"));
}
