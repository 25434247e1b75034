/*
 * Derives keys from fixed secrets and salts and compares them as hex text with known results, then
 * checks that an iteration count of zero or below gives an empty key.
 */
#include "platform/key_derivation.h"

#include <gtest/gtest.h>

// Published PBKDF2-HMAC-SHA256 vectors: they pin the hash, the iteration loop and the block
// chaining beyond one digest length.
TEST(KeyDerivation, KnownVectors) {
    struct Case {
        const char* secret;
        const char* salt;
        int iterations;
        const char* key_hex;
    };
    const Case cases[] = {
        {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
        {"passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    };
    for (const Case& c : cases) {
        // The length of the expected key sets the length asked for: 64 hex digits ask for 32
        // bytes, one SHA-256 digest, while 80 digits ask for 40 bytes and so need a second block,
        // cut after 8 bytes.
        const QByteArray expected = QByteArray::fromHex(c.key_hex);
        EXPECT_EQ(kavo::pbkdf2_sha256(c.secret, c.salt, c.iterations, int(expected.size())).toHex(), QByteArray(c.key_hex))
            << c.secret << " " << c.iterations;
    }
    EXPECT_TRUE(kavo::pbkdf2_sha256("password", "salt", 0, 32).isEmpty());
    EXPECT_TRUE(kavo::pbkdf2_sha256("password", "salt", -5, 32).isEmpty());
}
