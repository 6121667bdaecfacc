#pragma once

#include "shared/model/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>
#include <QVariant>

#include <optional>

// What the token endpoint handed out, as the keychain keeps it between runs.
// The expiry is worked out from "expires_in" on the application's clock when
// the tokens arrive; tokens without one count as unexpired.
struct OAuthTokens {
    QString accessToken;
    QString refreshToken;
    QString idToken;
    QString tokenType;
    std::optional<Date> expiresAt;

    bool isUnexpired(Date now) const { return !accessToken.isEmpty() && (!expiresAt || *expiresAt > now); }

    // The expiry for a token answer's "expires_in" received at `now`: none
    // when the answer has no lifetime, `now` (already over) when it gives
    // zero, a negative or an unreadable lifetime, so that no such value makes
    // a token that never expires.
    static std::optional<Date> expiryFor(const QVariant& expiresIn, Date now);
};

void to_json(nlohmann::json& json, const OAuthTokens& tokens);
void from_json(const nlohmann::json& json, OAuthTokens& tokens);
