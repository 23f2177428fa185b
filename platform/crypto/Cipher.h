#pragma once
// AES-256 in CBC mode with PKCS #7 padding, over byte strings (std::string holds raw bytes).
// Backed by OpenSSL's libcrypto; its headers stay inside Cipher.cpp.
#include <stdexcept>
#include <string>
#include <string_view>

namespace zav::crypto {

// Any failure of the cipher: a key or IV of the wrong length, a ciphertext that is not a
// whole number of blocks, bad padding (as when another key wrote it), or libcrypto itself.
class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kAesKeySize = 32;    // AES-256
inline constexpr std::size_t kAesBlockSize = 16;  // also the IV size

// Enciphers all of `plaintext`; the result is a positive multiple of 16 bytes long
// (a plaintext that already fills whole blocks gets one whole block of padding).
std::string encryptAes256Cbc(std::string_view plaintext, std::string_view key, std::string_view iv);
// The same into `out`, reusing its storage: a caller that keeps `out` allocates nothing once it
// has grown (libcrypto's own context aside).
void encryptAes256Cbc(std::string_view plaintext, std::string_view key, std::string_view iv, std::string& out);

// Deciphers and strips the padding. Throws CipherError "bad padding or wrong key" when the
// padding does not check, and a CipherError naming the length when it is not whole blocks.
std::string decryptAes256Cbc(std::string_view ciphertext, std::string_view key, std::string_view iv);

}  // namespace zav::crypto
