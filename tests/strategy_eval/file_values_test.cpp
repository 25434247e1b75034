// The value built-ins that read item files, on files of a data root's drive c.

#include "eval_fixture.h"

#include "common/code_page.h"
#include "platform/item_file.h"
#include "platform/virtual_drive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kavo::testing {
namespace {

class FileValues : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("c/data")));
        for (StrategyRuntime* rt : {&rts.main, &rts.backtest}) rt->drives = &drives;
    }
    // Raw bytes into c:\data\<name>.
    void write(const char* name, const QByteArray& bytes) {
        QFile f(root.path() + QStringLiteral("/c/data/") + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void expect(const char* token, const Outcome& expected) {
        for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
            EXPECT_TRUE(same_outcome(expected, evaluate_operand(rts.of(kind), u(token)), {})) << token;
        }
    }

    QTemporaryDir root;
    DriveMapper drives{root.path()};
    Runtimes rts;
};

TEST_F(FileValues, ItemsByNumber) {
    write("a.txt", "\"3\"\r\n\"-2.5\"\r\n\"abc\"\r\n1,2\r\n");
    // Va 2.5 (to even: 2), the named up 7.5 (as it stands: no item 7.5).
    expect("1281/c:\\data\\a.txt", num(3));
    expect("128Va/c:\\data\\a.txt", num(-2.5f));
    expect("128 2 /c:\\data\\a.txt", num(-2.5f));
    expect("1285/c:\\data\\a.txt", num(2));  // an unquoted line is two items
    expect("1286/c:\\data\\a.txt", num(-99999));
    expect("1280/c:\\data\\a.txt", num(-99999));
    expect("128up#/c:\\data\\a.txt", num(-99999));
    expect("1281/c:\\data\\missing.txt", num(-99999));
    expect("1283/c:\\data\\a.txt", err(RunFault::TypeMismatch));  // "abc"
    expect("128x/c:\\data\\a.txt", err(RunFault::TypeMismatch));
    expect("12840000/c:\\data\\a.txt", err(RunFault::Overflow));
    expect("128V!/c:\\data\\a.txt", err(RunFault::Subscript));
    // Only the drives are reached, and a path past 80 characters is cut.
    expect("1281/c:\\..\\..\\a.txt", num(-99999));
    expect("1281/data/a.txt", num(-99999));
    const QString long_path = QStringLiteral("c:\\data\\") + QString(80, u'x') + QStringLiteral("\\..\\a.txt");
    EXPECT_TRUE(same_outcome(num(-99999), evaluate_operand(rts.main, QStringLiteral("1281/") + long_path), {}));
}

TEST_F(FileValues, FindingAndCountingItems) {
    write("f.txt", *CodePage::big5().encode(u("\"5\"\r\n\"6\"\r\n\"5\"\r\n\"5.0\"\r\n\" 5\"\r\n\"台指\"\r\n")));
    write("empty.txt", "");
    rts.main.variables.text[2] = u("5");
    rts.backtest.variables.text[2] = u("5");
    rts.main.variables.text[9] = u("台指");
    rts.backtest.variables.text[9] = u("台指");
    expect("1392/5/c:\\data\\f.txt", num(3));
    expect("1393/5/c:\\data\\f.txt", num(0));
    expect("1391/5.0/c:\\data\\f.txt", num(4));
    expect("1391/&S3$/c:\\data\\f.txt", num(1));
    expect("139&Va/&S3$/c:\\data\\f.txt", num(3));   // Va 2.5 to even: the second match
    expect("1391/&S10$/c:\\data\\f.txt", num(6));
    expect("1391/&Sx/c:\\data\\f.txt", num(6));       // any other "&S" text is S10$
    expect("1391/5/c:\\data\\none.txt", num(0));
    expect("139z/5/c:\\data\\f.txt", err(RunFault::TypeMismatch));
    expect("216c:\\data\\f.txt", num(6));
    expect("216c:\\data\\empty.txt", num(0));
    expect("216c:\\data\\none.txt", num(0));
}

TEST_F(FileValues, AppendedItemsReadBackInTheCodePage) {
    const QString host = root.path() + QStringLiteral("/c/data/big5.txt");
    for (const char* v : {"1.5", "台指期", "x,y"}) ASSERT_TRUE(append_file_line(host, u(v), CodePage::big5()).ok());
    expect("216c:\\data\\big5.txt", num(3));
    expect("1391/台指期/c:\\data\\big5.txt", num(2));
    expect("1391/x,y/c:\\data\\big5.txt", num(3));  // a quoted item holds its comma
    expect("1281/c:\\data\\big5.txt", num(1.5f));
    // Without drives every file is missing.
    rts.main.drives = nullptr;
    EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rts.main, u("216c:\\data\\big5.txt")), {}));
}

}  // namespace
}  // namespace kavo::testing
