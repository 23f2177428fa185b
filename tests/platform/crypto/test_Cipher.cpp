/*
 * Checks AES-256-CBC encryption and decryption with PKCS #7 padding against fixed answers, then by
 * round trips, then by the errors for wrong input. Byte strings are held in std::string, so the
 * tests count on NUL bytes surviving. The error tests run a call through cipherErrorOf and compare
 * the whole message, so a change of wording in the cipher has to be made here too.
 */
#include "platform/crypto/Cipher.h"

#include <type_traits>

#include <gtest/gtest.h>

#include "platform/crypto/Base64.h"

namespace zav::crypto {
namespace {

// Code that catches std::runtime_error also catches cipher failures; changing the base class stops
// the build here.
static_assert(std::is_base_of_v<std::runtime_error, CipherError>);

// Two digits make one byte: "6bc1" gives 0x6b, then 0xc1. An odd last digit is dropped, because
// the loop needs i + 1 inside the text.
std::string fromHex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// Made-up test key and IV (ASCII, like the game's settings).
const std::string kKey = "TestKey0123456789abcdefghijklmno";
// The lengths matter: 32 characters of key and 16 of IV, used as raw bytes.
const std::string kIv = "1234567890123456";

// An empty result means nothing was thrown, so a comparison with a message then fails. An
// exception of another type passes through and fails the test by itself.
template <class F>
std::string cipherErrorOf(F&& f) {
    try {
        f();
    } catch (const CipherError& e) {
        return e.what();
    }
    return "";
}

// NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt), first block. With PKCS #7 a full block of
// padding follows it.
TEST(PlatformCipher, MatchesTheNistVector) {
    const std::string key = fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const std::string iv = fromHex("000102030405060708090a0b0c0d0e0f");
    const std::string plain = fromHex("6bc1bee22e409f96e93d7e117393172a");
    const std::string cipher = encryptAes256Cbc(plain, key, iv);
    ASSERT_EQ(cipher.size(), 32u);
    // The second block is the encrypted padding, which the published vector does not include, so
    // it is checked by decrypting.
    EXPECT_EQ(cipher.substr(0, 16), fromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"));
    EXPECT_EQ(decryptAes256Cbc(cipher, key, iv), plain);
}

// Expected texts computed once with the openssl command line:
//   printf %s TEXT | openssl enc -aes-256-cbc -K <hex of kKey> -iv <hex of kIv> -base64 -A
TEST(PlatformCipher, MatchesTheOpensslCommandLine) {
    struct Case {
        std::string plain, base64;
    };
    const Case cases[] = {
        {"", "wvq5Bqhnu66i8qbWCWoE3w=="},
        {"abc", "AIDwmubkh+g9ktyRakJrUw=="},
        {"0123456789abcdef", "0tJ/SsvmCZEpRJMit134vTddyRTZ3bpG58Y/+tXKAmo="},
        {R"({"carteira":150,"totalGanho":250,"totalGasto":100,"dancasRealizadas":3,"saltosMortaisRealizados":1})",
         "l5uVvl4m7OZvxvc8ZybxGwSXc8DUulcFmzJ6HKrIeEpOAsJtIOhytf/KC6Yb9u7irME3h1008srxdA8RFT9W8i4x7HuIYn3mmEh3w+66UQn9"
         "jAGEUQ46g3/KloCQj2UitFt20fZ/X0bHTjZ+qjXcNQ=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        // Each direction is held against the fixed text, so the same mistake in both cannot cancel
        // out as it could in a round trip.
        EXPECT_EQ(base64::encode(encryptAes256Cbc(c.plain, kKey, kIv)), c.base64);
        EXPECT_EQ(decryptAes256Cbc(base64::decode(c.base64), kKey, kIv), c.plain);
    }
}

TEST(PlatformCipher, PadsToTheNextWholeBlockAndRoundTripsEveryLength) {
    for (std::size_t n = 0; n <= 100; ++n) {
        std::string plain;
        for (std::size_t i = 0; i < n; ++i) plain += static_cast<char>((i * 37 + n) & 0xff);  // NUL bytes too
        const std::string cipher = encryptAes256Cbc(plain, kKey, kIv);
        // A text that already fills its blocks gets one more: 15 bytes give 16, 16 give 32 and 100
        // give 112.
        EXPECT_EQ(cipher.size(), (n / 16 + 1) * 16) << n;
        EXPECT_EQ(decryptAes256Cbc(cipher, kKey, kIv), plain) << n;
    }
}

// A wrong key leaves noise where the padding was, and noise can by chance look like valid padding.
// The result is the same on every run because the inputs are fixed, but another key or text may
// need another choice here.
TEST(PlatformCipher, WrongKeyOrEditedLastBlockIsBadPadding) {
    const std::string cipher = encryptAes256Cbc("some text to keep", kKey, kIv);
    const std::string otherKey = "OtherKey0123456789abcdefghijklmn";
    EXPECT_EQ(cipherErrorOf([&] { decryptAes256Cbc(cipher, otherKey, kIv); }), "bad padding or wrong key");
    std::string edited = cipher;
    edited[edited.size() - 1] ^= 0x55;
    EXPECT_EQ(cipherErrorOf([&] { decryptAes256Cbc(edited, kKey, kIv); }), "bad padding or wrong key");
}

TEST(PlatformCipher, CiphertextThatIsNotWholeBlocksIsRefused) {
    const std::string cipher = encryptAes256Cbc("some text to keep", kKey, kIv);
    EXPECT_EQ(cipherErrorOf([&] { decryptAes256Cbc(cipher.substr(0, 31), kKey, kIv); }),
              "ciphertext of 31 bytes is not a whole number of 16-byte blocks");
    // Zero is a multiple of 16 but is still refused, since even an empty text encrypts to one
    // block of padding.
    EXPECT_EQ(cipherErrorOf([&] { decryptAes256Cbc("", kKey, kIv); }),
              "ciphertext of 0 bytes is not a whole number of 16-byte blocks");
}

TEST(PlatformCipher, KeyAndIvMustHaveTheirSizes) {
    EXPECT_EQ(cipherErrorOf([&] { encryptAes256Cbc("x", kKey.substr(0, 31), kIv); }), "AES-256 key must be 32 bytes, not 31");
    EXPECT_EQ(cipherErrorOf([&] { encryptAes256Cbc("x", kKey, kIv + "7"); }), "AES IV must be 16 bytes, not 17");
    // The ciphertext is one whole block, so the key is the only thing wrong.
    EXPECT_EQ(cipherErrorOf([&] { decryptAes256Cbc(std::string(16, 'x'), "", kIv); }), "AES-256 key must be 32 bytes, not 0");
}

}  // namespace
}  // namespace zav::crypto
