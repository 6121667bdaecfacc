/*
 * Wraps an OpenSSL EVP digest context for SHA-256 and converts bytes to and from hexadecimal text.
 * The constructor makes and initialises the context, update feeds it and finish reads the digest
 * out; the destructor frees it.
 */
#include "Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace kwsdk {

Sha256::Sha256()
    : m_context(EVP_MD_CTX_new())
{
    if (!m_context || EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_context);
}

void Sha256::update(const void* data, size_t size)
{
    // Zero-length input skips the EVP call, so a null pointer with size 0 never reaches it.
    if (size > 0)
        EVP_DigestUpdate(m_context, data, size);
}

Sha256Digest Sha256::finish()
{
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context, digest.data(), &length);
    return digest;
}

std::string toHex(const uint8_t* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // High nibble first: byte 0x3c gives "3c".
        text.push_back(digits[data[i] >> 4]);
        text.push_back(digits[data[i] & 0x0f]);
    }
    return text;
}

static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool fromHex(const std::string& text, std::string& bytes)
{
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        // "3C" gives high 3 and low 12, so byte 0x3c; a bad digit returns false with bytes partly
        // filled.
        bytes.push_back(static_cast<char>(high << 4 | low));
    }
    return true;
}

} // namespace kwsdk
