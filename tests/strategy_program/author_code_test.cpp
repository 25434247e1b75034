/*
 * Checks the author code tables and the encoder and decoder that use them. An encoded trailer
 * opens with the letter of its start column and the digit 0, and each symbol after that is read
 * from the next column. The tests first show that a column can be read backwards, then round-trip
 * one identity from all 26 start columns, then decode trailers put together by hand.
 */
#include "strategy/program/author_code.h"
#include "strategy/program/container_tables.h"

#include <gtest/gtest.h>

#include <QSet>

#include "support/qt_printers.h"

using kavo::decode_author_code;
using kavo::encode_author_code;

TEST(AuthorCodeTable, EveryColumnDecodesUnambiguously) {
    for (const char16_t* column : kavo::author_code_table) {
        const QString entries = QString::fromUtf16(column);
        ASSERT_EQ(entries.size(), kavo::kAuthorSymbolCount);
        // The set drops repeats, so equal sizes mean that no character stands for two symbols of
        // one column.
        EXPECT_EQ(QSet<QChar>(entries.begin(), entries.end()).size(), kavo::kAuthorSymbolCount) << entries.toStdString();
        EXPECT_FALSE(entries.contains(u'～'));
        EXPECT_FALSE(entries.contains(u'"'));
    }
    for (const auto& row : kavo::noise_skip_table) {
        for (int run : row) EXPECT_TRUE(run >= 1 && run <= 5);
    }
}

TEST(AuthorCode, RoundTripsFromEveryStartColumn) {
    const QString identity = QStringLiteral("0123456789ABCDEF-A1B2C3D4E5F6-9");
    for (int start = 1; start <= 26; ++start) {
        const QString trailer = encode_author_code(identity, start);
        // Start 1 gives "A" and start 26 gives "Z", so the first letter tells the decoder where to
        // begin.
        EXPECT_EQ(trailer[0], QChar(u'A' + start - 1));
        EXPECT_EQ(trailer[1], u'0');
        const auto decoded = decode_author_code(trailer);
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(*decoded, identity) << start;
    }
}

TEST(AuthorCode, Trailers) {
    // The table counts from 0, so column 26 is index 25. Inside a column the index is the symbol's
    // value: entry 7 reads as "7" and entry 15 as "F".
    const QString col26 = QString::fromUtf16(kavo::author_code_table[25]);
    const QString col1 = QString::fromUtf16(kavo::author_code_table[0]);
    struct Case {
        QString trailer;
        bool ok;
        QString code;
    };
    const Case cases[] = {
        {QString(), false, {}},
        {QStringLiteral("A"), true, {}},
        {QStringLiteral("A0"), true, {}},
        // Column 26 is followed by column 1.
        {QStringLiteral("Z0") + col26[7] + col1[15], true, QStringLiteral("7F")},
        // A character no column holds reads as "-".
        {QStringLiteral("A0") + QStringLiteral("#"), true, QStringLiteral("-")},
        // "@" is column 0, which holds nothing.
        {QStringLiteral("@0x"), true, QStringLiteral("-")},
        {QStringLiteral("[0x"), false, {}},
        {QStringLiteral("a0x"), false, {}},
        {QStringLiteral("?0x"), false, {}},
    };
    for (const Case& c : cases) {
        const auto decoded = decode_author_code(c.trailer);
        EXPECT_EQ(decoded.ok(), c.ok) << c.trailer.toStdString();
        if (decoded.ok()) {
            EXPECT_EQ(*decoded, c.code) << c.trailer.toStdString();
        }
    }
}
