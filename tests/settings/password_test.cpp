/*
 * Checks how passwords are stored and asked for. hash_password writes a text of four parts parted
 * by dollar signs: the method, the iteration count, the salt and the key, the last two in hex.
 * verify_password reads that text back, or an older form of it, and reports both a match and
 * whether the text should be written anew. PasswordCheck puts a limit on wrong entries on top of
 * that. The slow default count is used sparingly; most stored texts here are built with 1000
 * iterations.
 */
#include "settings/password_hash.h"
#include "settings/password_lock.h"

#include "platform/key_derivation.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QStringList>
#include <utility>
#include <vector>

TEST(PasswordHash, SaltedAndChecked) {
    const QString first = kavo::hash_password(QStringLiteral("123"));
    const QString second = kavo::hash_password(QStringLiteral("123"));
    // The same password gives two different texts because each call takes a new salt.
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains(QStringLiteral("123$")));
    const QStringList parts = first.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[1].toInt(), kavo::kPasswordIterations);
    EXPECT_GE(kavo::kPasswordIterations, 200000);
    // 32 hex digits are a salt of 16 bytes, and 64 are a key of 32 bytes.
    EXPECT_EQ(parts[2].size(), 32);
    EXPECT_EQ(parts[3].size(), 64);
    for (const QString& stored : {first, second}) {
        const kavo::PasswordVerdict verdict = kavo::verify_password(stored, QStringLiteral("123"));
        EXPECT_TRUE(verdict.matches);
        EXPECT_FALSE(verdict.upgrade_due);
    }
    // One digit off, nothing, one digit too many and one too few: a comparison of just a common
    // beginning would let some of these through.
    for (const char* wrong : {"124", "", "1234", "12"}) {
        EXPECT_FALSE(kavo::verify_password(first, QLatin1String(wrong)).matches) << wrong;
    }
}

// Forms written before the current count: a single SHA-256 round over salt and password, and a
// derivation with fewer iterations.
TEST(PasswordHash, OlderFormsVerifyAndAskForAnUpgrade) {
    // A fixed salt lets the test work out the expected texts itself. The digest covers the salt's
    // raw bytes followed by the password, not its hex form.
    const QByteArray salt = QByteArray::fromHex("8c1f0e2d4b6a79583a2b1c0d9e8f7a6b");
    const QString single_round = QStringLiteral("sha256$%1$%2").arg(
        QLatin1String(salt.toHex()),
        QLatin1String(QCryptographicHash::hash(salt + QByteArray("Ab7"), QCryptographicHash::Sha256).toHex()));
    const QString fewer = QStringLiteral("pbkdf2-sha256$1000$%1$%2").arg(
        QLatin1String(salt.toHex()), QLatin1String(kavo::pbkdf2_sha256("Ab7", salt, 1000, 32).toHex()));
    for (const QString& stored : {single_round, fewer}) {
        const kavo::PasswordVerdict right = kavo::verify_password(stored, QStringLiteral("Ab7"));
        EXPECT_TRUE(right.matches) << stored.toStdString();
        EXPECT_TRUE(right.upgrade_due) << stored.toStdString();
        const kavo::PasswordVerdict wrong = kavo::verify_password(stored, QStringLiteral("ab7"));
        EXPECT_FALSE(wrong.matches) << stored.toStdString();
        // Rewriting the stored text takes the right password, so a wrong entry must not ask for
        // it; a caller acting on the flag would store the wrong one.
        EXPECT_FALSE(wrong.upgrade_due) << stored.toStdString();
    }
    EXPECT_EQ(kavo::PasswordCheck(single_round).enter(QStringLiteral("Ab7")), kavo::PasswordCheck::Answer::Accepted);
}

// A count asked of the hash outside what verification accepts is brought inside it.
TEST(PasswordHash, AskedCountsStayVerifiable) {
    // Each pair is the count asked for and the count written: 0 and -5 are raised to 1, while 1
    // and 1000 are kept.
    for (const auto& [asked, written] : {std::pair{1, 1}, {0, 1}, {-5, 1}, {1000, 1000}}) {
        const QString stored = kavo::hash_password(QStringLiteral("Ab7"), asked);
        EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(written))) << stored.toStdString();
        const kavo::PasswordVerdict verdict = kavo::verify_password(stored, QStringLiteral("Ab7"));
        EXPECT_TRUE(verdict.matches) << asked;
        // Both written counts lie below kPasswordIterations, so the text is valid but due to be
        // replaced.
        EXPECT_TRUE(verdict.upgrade_due) << asked;
        EXPECT_FALSE(kavo::verify_password(stored, QStringLiteral("ab7")).matches) << asked;
    }
}

TEST(PasswordHash, MalformedStoredFormsAreRefused) {
    const QString salt = QStringLiteral("00112233445566778899aabbccddeeff");
    const QString key = QLatin1String(kavo::pbkdf2_sha256("123", QByteArray::fromHex(salt.toLatin1()), 1000, 32).toHex());
    const QString digest = QLatin1String(
        QCryptographicHash::hash(QByteArray::fromHex(salt.toLatin1()) + "123", QCryptographicHash::Sha256).toHex());
    auto form = [&](const QString& count, const QString& s, const QString& k) {
        return QStringLiteral("pbkdf2-sha256$%1$%2$%3").arg(count, s, k);
    };
    const QString good = form(QStringLiteral("1000"), salt, key);
    // The two well-formed texts have to verify first. Without that, the refusals below could come
    // from a wrong key or digest instead of from the damaged form.
    ASSERT_TRUE(kavo::verify_password(good, QStringLiteral("123")).matches);
    ASSERT_TRUE(kavo::verify_password(QStringLiteral("sha256$%1$%2").arg(salt, digest), QStringLiteral("123")).matches);

    // These break the frame: an unknown method, capitals, a fifth part after an extra dollar sign,
    // a missing count, or a salt or digest with characters added or left out.
    QStringList refused = {QString(), QStringLiteral("123"), QStringLiteral("md5$00$00"), QStringLiteral("sha256$zz"),
                           good.toUpper(), QStringLiteral("pbkdf2-sha1$1000$%1$%2").arg(salt, key), good + u'$',
                           QStringLiteral("pbkdf2-sha256$%1$%2").arg(salt, key),
                           QStringLiteral("sha256$%1$%2").arg(salt, digest + QStringLiteral("zz")),
                           QStringLiteral("sha256$%1  $%2").arg(salt, digest), QStringLiteral("sha256$$%1").arg(digest)};
    // Counts that are not a plain number in range; the large ones would take hours if worked through.
    for (const char* count : {"", "0", "-1000", "+1000", " 1000", "1000 ", "01000", "1e3", "0x3e8", "1000.0",
                              "10000001", "2147483647", "4294968296", "99999999999999999999"}) {
        refused << form(QLatin1String(count), salt, key);
    }
    // fromHex would skip the stray characters and read the same bytes.
    refused << form(QStringLiteral("1000"), salt, key + QStringLiteral("zz"))
            << form(QStringLiteral("1000"), salt, key.left(32) + QStringLiteral("::") + key.mid(32))
            << form(QStringLiteral("1000"), salt + QStringLiteral("--"), key) << form(QStringLiteral("1000"), QString(), key)
            << form(QStringLiteral("1000"), salt, key.left(62))  // a shorter key
            << form(QStringLiteral("1000"), salt, key.left(63));
    // Each text is tried with the password its salt and key were made from, so nothing but its
    // form can be the reason for refusal.
    for (const QString& stored : refused) {
        EXPECT_FALSE(kavo::verify_password(stored, QStringLiteral("123")).matches) << stored.toStdString();
    }
}

// With nothing stored, an empty entry matches and any other fails. The reverse must not hold: an
// empty entry does not open a stored password.
TEST(PasswordHash, AnEmptyColumnIsTheEmptyPassword) {
    EXPECT_TRUE(kavo::verify_password(QString(), QString()).matches);
    EXPECT_FALSE(kavo::verify_password(QString(), QStringLiteral("123")).matches);
    EXPECT_FALSE(kavo::verify_password(kavo::hash_password(QStringLiteral("123")), QString()).matches);
    EXPECT_EQ(kavo::PasswordCheck(QString()).enter(QString()), kavo::PasswordCheck::Answer::Accepted);
}

TEST(PasswordCheck, ThreeWrongEntriesLock) {
    // A small count keeps each entry quick; the prompt's rules do not depend on it.
    const QByteArray salt = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    const QString stored = QStringLiteral("pbkdf2-sha256$1000$%1$%2").arg(
        QLatin1String(salt.toHex()), QLatin1String(kavo::pbkdf2_sha256("Ab7", salt, 1000, 32).toHex()));
    using Answer = kavo::PasswordCheck::Answer;
    // answers runs alongside entries, one for one, so both lists must have the same length.
    struct Case {
        QStringList entries;
        std::vector<Answer> answers;
        bool failed;
    };
    // The third wrong entry already answers Locked, and the right password after it no longer
    // helps. Two wrong entries still leave room for a correct third.
    const Case cases[] = {
        {{QStringLiteral("Ab7")}, {Answer::Accepted}, false},
        {{QStringLiteral("ab7"), QStringLiteral("Ab7")}, {Answer::Wrong, Answer::Accepted}, false},
        {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Ab7")}, {Answer::Wrong, Answer::Wrong, Answer::Accepted}, false},
        {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Ab7")},
         {Answer::Wrong, Answer::Wrong, Answer::Locked, Answer::Locked}, true},
        {{}, {}, true},  // closed without an answer
    };
    for (const Case& c : cases) {
        // One check object takes all entries of a case, since it carries the count of wrong ones.
        kavo::PasswordCheck check(stored);
        for (qsizetype i = 0; i < c.entries.size(); ++i) EXPECT_EQ(check.enter(c.entries[i]), c.answers[i]) << i;
        // failed() is true until an entry has been accepted, which is why a prompt closed with no
        // entry counts as failed.
        EXPECT_EQ(check.failed(), c.failed);
    }
}
