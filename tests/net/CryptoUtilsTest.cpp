/*
 * Checks CryptoUtils against the openssl command line, using AES-128 in CBC mode with the result
 * in Base64. The helpers rebuild the key bytes independently of the tested class, so both sides
 * must agree on how a key text becomes 16 bytes.
 */
#include "net/CryptoUtils.hpp"

#include <gtest/gtest.h>

#include "ShellRun.hpp"
#include "net/Base64.hpp"

namespace ludo::net {
namespace {

using test::hex;
using test::runTool;

const std::string kKey = "TestKey-0123456789abcdefXYZ"; // 27 characters, like the deployment setting

// Cuts a longer key to 16 bytes and fills a shorter one with zeros: "short" gives its 5 letters
// and 11 zero bytes.
std::string keyBytes(std::string_view key) {
    std::string k(16, '\0');
    for (std::size_t i = 0; i < std::min<std::size_t>(16, key.size()); ++i)
        k[i] = key[i];
    return k;
}

std::string opensslArgs(std::string_view key) {
    const std::string k = hex(keyBytes(key));
    return "-aes-128-cbc -K " + k + " -iv " + k;
}

TEST(CryptoUtilsTest, OpensslAgreesInBothDirections) {
    // The lengths matter here: a text of exactly 16 bytes still gets a full block of padding, and
    // 4097 is one byte past a block boundary.
    const std::string texts[] = {"",
                                 "a",
                                 "exactly16bytes!!",
                                 "{\"_URI\":\"_login\",\"PARAM\":{}}",
                                 "non-ASCII \xe0\xa4\xb2\xe0\xa5\x82\xe0\xa4\xa1\xe0\xa5\x8b",
                                 std::string(4097, 'z')};
    const CryptoUtils c(kKey);
    for (const auto& t : texts) {
        const auto theirs = runTool("openssl enc " + opensslArgs(kKey) + " -base64 -A", t);
        ASSERT_TRUE(theirs.has_value());
        EXPECT_EQ(c.Encrypt(t), *theirs);
        const auto back = runTool("openssl enc -d " + opensslArgs(kKey) + " -base64 -A", c.Encrypt(t));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, t);
        EXPECT_EQ(c.Decrypt(*theirs), std::optional<std::string>(t));
    }
}

TEST(CryptoUtilsTest, EqualTextsGiveEqualCipherTexts) {
    const CryptoUtils a(kKey);
    const CryptoUtils b(kKey);
    EXPECT_EQ(a.Encrypt("same text"), a.Encrypt("same text"));
    EXPECT_EQ(a.Encrypt("same text"), b.Encrypt("same text"));
    EXPECT_NE(a.Encrypt("same text"), a.Encrypt("same texu"));
}

TEST(CryptoUtilsTest, OnlyTheFirstSixteenBytesOfTheKeyCount) {
    EXPECT_EQ(CryptoUtils(kKey).Encrypt("x"), CryptoUtils(kKey.substr(0, 16)).Encrypt("x"));
    // Dropping the sixteenth character turns that byte into zero, so the key really differs.
    EXPECT_NE(CryptoUtils(kKey).Encrypt("x"), CryptoUtils(kKey.substr(0, 15)).Encrypt("x"));
    // A short key is zero-filled, as openssl's hex key is when we pad it.
    const auto r = CryptoUtils::GetRijndaelManaged("short");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.key.data()), 16), keyBytes("short"));
    EXPECT_EQ(r.key, r.iv);
    const auto theirs = runTool("openssl enc " + opensslArgs("short") + " -base64 -A", "payload");
    ASSERT_TRUE(theirs.has_value());
    EXPECT_EQ(CryptoUtils("short").Encrypt("payload"), *theirs);
}

TEST(CryptoUtilsTest, BadCipherTextsGiveNoValue) {
    const CryptoUtils c(kKey);
    // Five bytes are padded to one block, so good is 16 bytes long.
    const std::string good = Base64::decode(c.Encrypt("hello")).value();
    std::string wrongPadding = good;
    // Changing one bit of the cipher text scrambles the whole decrypted block, including the
    // padding at its end.
    wrongPadding.back() ^= 0x01;
    const std::string cases[] = {"{\"_URI\":\"_connection\",\"param\":{}}", "", Base64::encode("short"),
                                 Base64::encode(wrongPadding), Base64::encode(good.substr(0, 15))};
    for (const auto& t : cases)
        EXPECT_FALSE(c.Decrypt(t).has_value()) << t;
    // A wrong key can by chance leave padding that looks valid, so this only demands that the
    // original text does not come back.
    EXPECT_FALSE(CryptoUtils("another key 1234").Decrypt(c.Encrypt("hello there, this is long")) ==
                 std::optional<std::string>("hello there, this is long"));
}

} // namespace
} // namespace ludo::net
