/*
 * Checks that dotted addresses survive the trip to a twelve-digit code and back under variants 1
 * and 2, and that malformed codes are refused.
 */
#include "marketdata/connection_code.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

using kavo::decode_connection_code;
using kavo::encode_connection_code;

TEST(ConnectionCode, DecodesOnlyTwelveDigits) {
    const QString good = *encode_connection_code(1, QStringLiteral("192.168.7.250"));
    struct Case {
        QString code;
        bool ok;
    };
    // The fourth code puts a space over the sixth digit, so its length is still twelve and only a
    // check of the characters can refuse it; the fifth does the same at the last place.
    const Case cases[] = {
        {good, true},
        {good + QStringLiteral("9"), true},   // only the first twelve count
        {good.left(11), false},
        {good.left(5) + QStringLiteral(" ") + good.mid(6), false},
        {good.left(11) + QStringLiteral("x"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        const auto address = decode_connection_code(1, c.code);
        EXPECT_EQ(address.ok(), c.ok) << c.code.toStdString();
        if (address.ok()) {
            EXPECT_EQ(*address, QStringLiteral("192.168.7.250"));
        }
    }
}

TEST(ConnectionCode, FieldsLoseLeadingZerosAndAreNotCapped) {
    for (int variant : {1, 2}) {
        // Four fields share twelve digits, three each, so 7 needs padding that decoding must drop,
        // while 999 fills its field and passes without a 255 limit.
        for (const char* address : {"7.0.0.1", "999.999.0.10", "127.0.0.1", "0.0.0.0"}) {
            const auto code = encode_connection_code(variant, QLatin1String(address));
            ASSERT_TRUE(code.ok());
            EXPECT_EQ(code->size(), 12);
            EXPECT_EQ(*decode_connection_code(variant, *code), QLatin1String(address)) << variant;
        }
    }
}

TEST(ConnectionCode, VariantsDiffer) {
    const QString code = QStringLiteral("123456789012");
    EXPECT_NE(*decode_connection_code(1, code), *decode_connection_code(2, code));
    EXPECT_EQ(kavo::connection_code_variant(3), 2);
    EXPECT_EQ(kavo::connection_code_variant(4), 1);
}
