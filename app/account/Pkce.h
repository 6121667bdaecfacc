#pragma once

#include <QByteArray>

// Proof Key for Code Exchange (RFC 7636) with the S256 method: the verifier
// stays with the application, only its hash goes to the browser, so a code
// caught on its way back is useless without the verifier.
namespace pkce {

// Random base64url text from `bytes` bytes of the system's random source;
// with 32 bytes, 43 characters (a PKCE verifier; also the sign-in `state`).
QByteArray randomURLSafeText(int bytes = 32);
// The S256 challenge: base64url(SHA-256(verifier)) without padding.
QByteArray challengeS256(const QByteArray& verifier);

} // namespace pkce
