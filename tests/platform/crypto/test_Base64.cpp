/*
 * Checks Base64 in both directions: fixed pairs pin the exact text, round trips cover byte values
 * and lengths, and malformed texts must each throw Base64Error with an exact message. The tests
 * share no state and can run in any order. Rewording a message in the decoder breaks the last
 * test.
 */
#include "platform/crypto/Base64.h"

#include <type_traits>

#include <gtest/gtest.h>

namespace zav::base64 {
namespace {

// Callers that catch std::runtime_error therefore also catch decoding errors.
static_assert(std::is_base_of_v<std::runtime_error, Base64Error>);

// RFC 4648, section 10.
TEST(PlatformBase64, MatchesTheRfcVectors) {
    // Lengths 0 to 6 meet each remainder of a three-byte group twice, so no, one and two padding
    // signs all occur.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(encode(bytes), text);
        EXPECT_EQ(decode(text), bytes);
    }
}

TEST(PlatformBase64, RoundTripsEveryByteValueAndLength) {
    std::string all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string text = encode(all);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="), std::string::npos);
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    for (std::size_t n = 0; n <= all.size(); ++n) EXPECT_EQ(decode(encode(all.substr(0, n))), all.substr(0, n)) << n;
}

TEST(PlatformBase64, StrictDecodingRefusesWhatIsNotCanonicalBase64) {
    // The length is checked before the characters: "Zm9v" plus a newline reports length 5, not the
    // newline. Positions count bytes from 0. In "Zh==" the h stands for 33, binary 100001, whose
    // last four bits belong to no byte and must be zero.
    const std::pair<std::string, std::string> bad[] = {
        {"Zm9", "bad Base64: length 3 is not a multiple of 4"},
        {"Zm9vY", "bad Base64: length 5 is not a multiple of 4"},
        {"Zm9v\n", "bad Base64: length 5 is not a multiple of 4"},
        {"Zm9v\nZm9", "bad Base64: invalid character at position 4"},
        {" Zm9", "bad Base64: invalid character at position 0"},
        {"Zm 9", "bad Base64: invalid character at position 2"},
        {"Zm9-", "bad Base64: invalid character at position 3"},  // URL-safe alphabet
        {"Zm9_", "bad Base64: invalid character at position 3"},
        {"Zm9\xc3\xa9", "bad Base64: length 5 is not a multiple of 4"},
        {"Zm\xc3\xa9", "bad Base64: invalid character at position 2"},
        {"Zm=v", "bad Base64: padding before the end (position 2)"},
        {"Zg==Zg==", "bad Base64: padding before the end (position 2)"},
        {"Z===", "bad Base64: padding before the end (position 1)"},
        {"====", "bad Base64: padding before the end (position 0)"},
        {"Zh==", "bad Base64: bad padding (non-zero bits before \"=\")"},  // "f" is Zg==
        {"Zm9=", "bad Base64: bad padding (non-zero bits before \"=\")"},  // "fo" is Zm8=
        {std::string("Zm9v\0\0\0\0", 8), "bad Base64: invalid character at position 4"},
    };
    for (const auto& [text, message] : bad) {
        SCOPED_TRACE(text);
        try {
            decode(text);
            ADD_FAILURE() << "accepted";
        } catch (const Base64Error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

}  // namespace
}  // namespace zav::base64
