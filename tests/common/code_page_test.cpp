/*
 * Tests the conversion between text and the bytes of a named code page, mainly Big5. A page is
 * obtained by name or from the Big5 shortcut, and encode and decode then return either the
 * converted data or a message for the user. Known pairs are checked in both directions, and
 * failing input must yield a message that says what could not be converted and where. The last
 * test uses copies of one page from several threads at once.
 */
#include "common/code_page.h"

#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <thread>
#include <vector>

namespace kavo {
namespace {

// Upper and lower case do not matter for finding a page, and blanks around the name are dropped.
// The name is otherwise kept as given: "big5" stays "big5" and does not turn into "Big5".
TEST(CodePageNamed, KnowsIcuNamesAndKeepsTheirSpelling) {
    for (const char* name : {"Big5", "big5", "UTF-8", "windows-1252", " Big5 "}) {
        const Result<CodePage> page = CodePage::named(QString::fromLatin1(name));
        ASSERT_TRUE(page.ok()) << name << ": " << page.error().toStdString();
        EXPECT_EQ(page->name(), QString::fromLatin1(name).trimmed());
    }
    EXPECT_EQ(CodePage::big5().name(), QStringLiteral("Big5"));
}

TEST(CodePageNamed, RefusesUnknownNamesNamingThem) {
    // Only outer blanks are trimmed, so "Big 5" with a blank inside is an unknown name.
    for (const QString& name : {QStringLiteral("no-such-page"), QStringLiteral("Big 5"), u("大五碼")}) {
        const Result<CodePage> page = CodePage::named(name);
        ASSERT_FALSE(page.ok()) << name.toStdString();
        EXPECT_TRUE(page.error().contains(name)) << page.error().toStdString();
    }
    // An empty name would open ICU's default converter.
    for (const QString& name : {QString(), QStringLiteral("  ")}) {
        const Result<CodePage> page = CodePage::named(name);
        ASSERT_FALSE(page.ok());
        // There is no name to quote here, so the message only has to exist.
        EXPECT_FALSE(page.error().isEmpty());
    }
}

struct RoundTripCase {
    const char* text;  // UTF-8 in this source
    QByteArray big5;
};

TEST(CodePageBig5, EncodesAndDecodesKnownBytes) {
    const std::vector<RoundTripCase> cases = {
        {"", QByteArray()},
        {"TX 台指期", QByteArray("TX \xA5\x78\xAB\xFC\xB4\xC1")},
        {"～", QByteArray("\xA1\xE3")},
        // Trail byte 0x5C is a backslash in ASCII; it must stay part of the character.
        {"許功蓋", QByteArray("\xB3\x5C\xA5\x5C\xBB\x5C")},
        {"a\r\nb\nc\rd", QByteArray("a\r\nb\nc\rd")},
        {"-12.5E+3,\"x\"", QByteArray("-12.5E+3,\"x\"")},
        // Code page 950 keeps the single bytes 0x80 and 0xFF, so they are not errors.
        {"\xC2\x80\xEF\xA3\xB8", QByteArray("\x80\xFF")},
    };
    const CodePage big5 = CodePage::big5();
    for (const RoundTripCase& c : cases) {
        const Result<QByteArray> bytes = big5.encode(u(c.text));
        ASSERT_TRUE(bytes.ok()) << c.text << ": " << bytes.error().toStdString();
        EXPECT_EQ(*bytes, c.big5) << c.text;
        // Decodes the table's bytes rather than the result of encode, so two errors that cancel
        // each other out cannot pass.
        const Result<QString> text = big5.decode(c.big5);
        ASSERT_TRUE(text.ok()) << c.text << ": " << text.error().toStdString();
        EXPECT_EQ(*text, u(c.text));
    }
}

TEST(CodePageBig5, CommonTraditionalChineseRoundTrips) {
    const QString text = u(
        "臺灣證券交易所期貨商品買進賣出停損停利委託成交價量時間日期開盤最高最低收盤漲跌幅"
        "均線指標策略程式帳號密碼設定檔案儲存讀取錯誤訊息確認取消視窗圖表週月年舊新請輸入"
        "，。、；：？！「」『』（）…—《》〈〉０１２３４５６７８９＋－＊／＝％＄");
    const Result<QByteArray> bytes = CodePage::big5().encode(text);
    ASSERT_TRUE(bytes.ok()) << bytes.error().toStdString();
    EXPECT_EQ(bytes->size(), text.size() * 2);
    const Result<QString> back = CodePage::big5().decode(*bytes);
    ASSERT_TRUE(back.ok()) << back.error().toStdString();
    EXPECT_EQ(*back, text);
}

struct EncodeFailure {
    QString text;
    // The character itself, or its code as U+XXXX for a lone surrogate and for the replacement
    // character, which would tell the reader nothing.
    QString shown;
    // Counted from 1 and naming the first offender: in "abé" it is 3, and in "简体" it is 1.
    int position;
};

TEST(CodePageBig5, RefusesUnencodableCharactersNamingThem) {
    const std::vector<EncodeFailure> cases = {
        {u("abé"), u("é"), 3},
        {u("简体"), u("简"), 1},  // simplified form, not in Big5
        {u("台指期😀x"), u("😀"), 4},
        {u("ab") + QChar(0xD800) + u("c"), QStringLiteral("U+D800"), 3},
        {u("a") + QChar(0xFFFD), QStringLiteral("U+FFFD"), 2},
    };
    for (const EncodeFailure& c : cases) {
        const Result<QByteArray> bytes = CodePage::big5().encode(c.text);
        ASSERT_FALSE(bytes.ok()) << c.text.toStdString();
        EXPECT_EQ(bytes.error(),
                  u("文字含有無法以 Big5 儲存的字元「%1」(第 %2 字)").arg(c.shown).arg(c.position));
    }
}

struct DecodeFailure {
    const char* what;
    QByteArray bytes;
    QString message;
};

// Which bytes the message shows depends on the kind of error. A lead byte followed by something
// that cannot be a trail byte is reported alone, so the line feed after A4 is not blamed. A
// well-formed pair without a character is shown whole, as A3 C0. A lead byte at the very end has a
// message of its own, without a position. Positions count bytes from 1.
TEST(CodePageBig5, RefusesInvalidBytesSayingTheTextIsNotBig5) {
    const std::vector<DecodeFailure> cases = {
        {"lead byte before a line feed", QByteArray("ab\xA4\ncd"), u("文字不是 Big5 編碼，第 3 位元組起的「A4」無法解讀")},
        {"trail byte out of range", QByteArray("\x81\x30"), u("文字不是 Big5 編碼，第 1 位元組起的「81」無法解讀")},
        {"unassigned pair", QByteArray("\xA5\x78\xA3\xC0"), u("文字不是 Big5 編碼，第 3 位元組起的「A3 C0」無法解讀")},
        {"lead byte cut off at the end", QByteArray("TX \xA5"), u("文字不是 Big5 編碼，結尾的「A5」不是完整的字元")},
        {"UTF-8 Chinese", QStringLiteral("台指期").toUtf8(), u("文字不是 Big5 編碼，第 1 位元組起的「E5 8F」無法解讀")},
    };
    for (const DecodeFailure& c : cases) {
        const Result<QString> text = CodePage::big5().decode(c.bytes);
        ASSERT_FALSE(text.ok()) << c.what;
        EXPECT_EQ(text.error(), c.message) << c.what;
    }
}

TEST(CodePageOther, ConvertsWithTheNamedPageAndNamesItInMessages) {
    const Result<CodePage> latin = CodePage::named(QStringLiteral("windows-1252"));
    ASSERT_TRUE(latin.ok());
    const Result<QByteArray> bytes = latin->encode(u("café"));
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(*bytes, QByteArray("caf\xE9"));
    const Result<QByteArray> chinese = latin->encode(u("台"));
    ASSERT_FALSE(chinese.ok());
    EXPECT_TRUE(chinese.error().contains(QStringLiteral("windows-1252"))) << chinese.error().toStdString();

    const Result<CodePage> utf8 = CodePage::named(QStringLiteral("UTF-8"));
    ASSERT_TRUE(utf8.ok());
    // A5 can only continue a UTF-8 character, not begin one, so the same two bytes that form a
    // Big5 character are invalid here.
    const Result<QString> bad = utf8->decode(QByteArray("\xA5\x78"));
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error().contains(QStringLiteral("UTF-8"))) << bad.error().toStdString();
}

TEST(CodePageBig5, CopiesWorkFromSeveralThreadsAtOnce) {
    const CodePage big5 = CodePage::big5();
    const QString text = u("TX 台指期～ 成交 %1");
    // Sized before any thread starts, so it is not reallocated, and each thread writes only its
    // own element. That makes a lock unnecessary.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The page is captured by value, which gives each thread its own copy; the text is shared
        // but only read.
        threads.emplace_back([big5, &text, &failures, t] {
            for (int i = 0; i < 300; ++i) {
                const QString line = text.arg(i);
                const Result<QByteArray> bytes = big5.encode(line);
                // A failed encode becomes a failed Result here, so it is counted below and the
                // missing bytes are not dereferenced.
                const Result<QString> back = bytes ? big5.decode(*bytes) : Result<QString>(Error{});
                if (!back || *back != line) ++failures[t];
            }
        });
    }
    // The counts may be read only after all threads have ended.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace kavo
