/*
 * Makes PKCE values: random bytes from OpenSSL's RAND_bytes, or a SHA-256 digest of the verifier,
 * each encoded as unpadded base64url.
 */
#include "account/Pkce.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace pkce {

namespace {

QByteArray base64URL(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

QByteArray randomURLSafeText(int bytes)
{
    QByteArray random(bytes, Qt::Uninitialized);
    // RAND_bytes returns 1 only on success; any other result throws rather than returning unfilled
    // bytes.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(random.data()), bytes) != 1)
        throw std::runtime_error("the system's random source failed");
    return base64URL(random);
}

QByteArray challengeS256(const QByteArray& verifier)
{
    // SHA256_DIGEST_LENGTH is 32 bytes, so every challenge is 43 characters long.
    QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    SHA256(reinterpret_cast<const unsigned char*>(verifier.constData()), static_cast<size_t>(verifier.size()),
           reinterpret_cast<unsigned char*>(digest.data()));
    return base64URL(digest);
}

} // namespace pkce
