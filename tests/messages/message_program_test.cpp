// The program a message list follows: the name a chosen file shows, and the author code the
// program writer hides in the file.
#include "messages/message_program.h"

#include "message_fixture.h"
#include "strategy/program/program_file.h"
#include "support/qt_printers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace kavo;

namespace message_program_test {

TEST(MessageProgramName, WithoutFolderAndExtensionAtMostFortySix) {
    EXPECT_EQ(message_program_name(u("c:\\mirvap\\demo.rda")), u("demo"));
    // Only the last extension goes: `a.b.rda` keeps its inner dot and gives `a.b`.
    EXPECT_EQ(message_program_name(u("c:\\mirvap\\a.b.rda")), u("a.b"));
    EXPECT_EQ(message_program_name(u("c:\\mirvap\\ab.rda")), u("ab"));
    // Sixty copies of one non-ASCII character, so the cut has to count characters and not encoded
    // bytes: the first 46 remain, and neither folder nor extension uses up part of that limit.
    const QString sixty(60, QChar(0x7B56));
    EXPECT_EQ(message_program_name(u("c:\\mirvap\\") + sixty + u(".rda")), sixty.left(46));
}

TEST(MessageProgramFile, ATypedNameStaysInTheFolder) {
    EXPECT_EQ(message_program_file(u("c:\\mirvap"), u("demo")), u("c:\\mirvap\\demo.rda"));
    // No name gives an empty path, not the folder with a bare `.rda` behind it.
    EXPECT_TRUE(message_program_file(u("c:\\mirvap"), QString()).isEmpty());
    // Each of these could lead out of the folder: a step to the parent, a slash, a drive letter
    // and a host share. The answer is an empty path, so callers must test for empty before opening
    // it.
    for (const char* name : {"..\\x", "a/b", "d:x", "\\\\host\\x"}) {
        EXPECT_TRUE(message_program_file(u("c:\\mirvap"), u(name)).isEmpty()) << name;
    }
}

class AuthorCodeTest : public ::testing::Test {
protected:
    // Returns the path even when the write failed. The check is `EXPECT_TRUE` because gtest's
    // fatal `ASSERT_` macros need a function returning void.
    QString write(const QString& file, const QString& identity) {
        const QString path = u("c:\\mirvap\\") + file;
        const Status written = write_program_file(base.drives, path, u("作者"), u("102"),
                                                  {u("017|1"), u("020|2|3")}, identity, CodePage::big5());
        EXPECT_TRUE(written.ok()) << written.error().toStdString();
        return path;
    }
    message_fixture::WorkingBase base;
};

TEST_F(AuthorCodeTest, TheProgramWritersAuthorComesBack) {
    // Each round overwrites the same `p.rda`, so a code left over from the round before would show
    // as a mismatch. The codes differ in length and in having a dash, and each must come back
    // character for character.
    for (const char* identity : {"0123456789ABCDEF-", "12AB-F", "7", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"}) {
        const QString path = write(u("p.rda"), u(identity));
        EXPECT_EQ(read_author_code(base.drives, path, CodePage::big5()), u(identity)) << identity;
    }
}

TEST_F(AuthorCodeTest, NoAuthorWhereTheFileCarriesNoneOrCannotBeRead) {
    // An empty identity still makes a complete program file, so this is the case of a readable
    // file without an author, unlike the missing file and the empty path below.
    EXPECT_TRUE(read_author_code(base.drives, write(u("none.rda"), QString()), CodePage::big5()).isEmpty());
    EXPECT_TRUE(read_author_code(base.drives, u("c:\\mirvap\\missing.rda"), CodePage::big5()).isEmpty());
    EXPECT_TRUE(read_author_code(base.drives, QString(), CodePage::big5()).isEmpty());
    // Written through the host path because the program writer could not produce such content. It
    // must be closed before the read, or the text may still sit in the buffer of `QFile`.
    QFile junk(*base.drives.host_path(u("c:\\mirvap\\junk.rda")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("\"not a program\"\r\n\"at all\"\r\n");
    junk.close();
    EXPECT_TRUE(read_author_code(base.drives, u("c:\\mirvap\\junk.rda"), CodePage::big5()).isEmpty());
}

}  // namespace message_program_test
