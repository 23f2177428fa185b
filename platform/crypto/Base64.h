#pragma once
// Standard Base64 (RFC 4648 alphabet with "+" and "/", "=" padding, no line breaks).
#include <stdexcept>
#include <string>
#include <string_view>

namespace zav::base64 {

// A text that is not canonical Base64: its message starts with "bad Base64" and says why.
class Base64Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string encode(std::string_view bytes);
// The same into `out`, reusing its storage.
void encode(std::string_view bytes, std::string& out);

// Strict: the length must be a multiple of 4, every character from the alphabet, "=" only as
// one or two final characters, and the bits that padding leaves over must be zero (so exactly
// one text decodes to given bytes). Whitespace and line breaks are refused, not skipped.
std::string decode(std::string_view text);

}  // namespace zav::base64
