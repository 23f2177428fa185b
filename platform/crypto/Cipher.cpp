#include "platform/crypto/Cipher.h"

#include <climits>
#include <memory>

#include <openssl/err.h>
#include <openssl/evp.h>

namespace zav::crypto {
namespace {

// The one EVP object a call creates; freed on every path out, exceptions included.
// (EVP_aes_256_cbc() is a static descriptor and needs no freeing.)
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

[[noreturn]] void fail(const std::string& what) {
    // Leave nothing on OpenSSL's thread-local error queue for an unrelated later call to find.
    ERR_clear_error();
    throw CipherError(what);
}

void checkSizes(std::string_view input, std::string_view key, std::string_view iv) {
    if (key.size() != kAesKeySize)
        fail("AES-256 key must be " + std::to_string(kAesKeySize) + " bytes, not " + std::to_string(key.size()));
    if (iv.size() != kAesBlockSize)
        fail("AES IV must be " + std::to_string(kAesBlockSize) + " bytes, not " + std::to_string(iv.size()));
    // EVP lengths are ints, and the output may grow by one block.
    if (input.size() > static_cast<std::size_t>(INT_MAX) - kAesBlockSize) fail("cipher input is too large");
}

const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// Runs one whole encryption (encrypt = 1) or decryption (encrypt = 0) into `out`, whose
// storage is reused when it is large enough.
void run(int encrypt, std::string_view input, std::string_view key, std::string_view iv, std::string& out) {
    checkSizes(input, key, iv);
    // Checked here so the message says what is wrong; EVP would only report a failed final block.
    if (!encrypt && (input.empty() || input.size() % kAesBlockSize != 0))
        fail("ciphertext of " + std::to_string(input.size()) + " bytes is not a whole number of " +
             std::to_string(kAesBlockSize) + "-byte blocks");
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) fail("cannot create an AES cipher context");
    // PKCS #7 padding is EVP's default for block ciphers.
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, bytes(key), bytes(iv), encrypt) != 1)
        fail("cannot set up AES-256-CBC");

    out.resize(input.size() + kAesBlockSize);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), bytes(out), &written, bytes(input), static_cast<int>(input.size())) != 1)
        fail(encrypt ? "AES encryption failed" : "AES decryption failed");
    int last = 0;
    if (EVP_CipherFinal_ex(ctx.get(), bytes(out) + written, &last) != 1)
        fail(encrypt ? "AES encryption failed" : "bad padding or wrong key");
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
}

}  // namespace

std::string encryptAes256Cbc(std::string_view plaintext, std::string_view key, std::string_view iv) {
    std::string out;
    run(1, plaintext, key, iv, out);
    return out;
}

void encryptAes256Cbc(std::string_view plaintext, std::string_view key, std::string_view iv, std::string& out) {
    run(1, plaintext, key, iv, out);
}

std::string decryptAes256Cbc(std::string_view ciphertext, std::string_view key, std::string_view iv) {
    std::string out;
    run(0, ciphertext, key, iv, out);
    return out;
}

}  // namespace zav::crypto
