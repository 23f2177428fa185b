#include "platform/crypto/Base64.h"

#include <climits>

#include <openssl/evp.h>

namespace zav::base64 {
namespace {

// The value of an alphabet character, or -1.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

[[noreturn]] void bad(const std::string& why) { throw Base64Error("bad Base64: " + why); }

// Checks `text` is canonical Base64 and returns how many "=" end it.
std::size_t validate(std::string_view text) {
    if (text.size() % 4 != 0) bad("length " + std::to_string(text.size()) + " is not a multiple of 4");
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t dataEnd = text.size() - padding;
    for (std::size_t i = 0; i < dataEnd; ++i)
        if (sextet(text[i]) < 0) {
            if (text[i] == '=') bad("padding before the end (position " + std::to_string(i) + ")");
            bad("invalid character at position " + std::to_string(i));
        }
    // "xx==" carries 8 bits in 12, "xxx=" 16 in 18: the bits left over must be zero.
    if (padding > 0) {
        const int lastValue = sextet(text[dataEnd - 1]);
        const int unusedBits = padding == 2 ? 0x0F : 0x03;
        if (lastValue & unusedBits) bad("bad padding (non-zero bits before \"=\")");
    }
    return padding;
}

}  // namespace

void encode(std::string_view bytes, std::string& out) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX) / 4 * 3) throw Base64Error("Base64 input is too large");
    // EVP_EncodeBlock writes 4 characters per 3 bytes (padded) and a final NUL.
    out.resize(4 * ((bytes.size() + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
}

std::string encode(std::string_view bytes) {
    std::string out;
    encode(bytes, out);
    return out;
}

std::string decode(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) bad("text is too large");
    // EVP_DecodeBlock would skip surrounding whitespace and count "=" as zero bytes:
    // validate first, then drop one byte per "=".
    const std::size_t padding = validate(text);
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0 || static_cast<std::size_t>(n) != out.size()) bad("libcrypto refused the text");
    out.resize(out.size() - padding);
    return out;
}

}  // namespace zav::base64
