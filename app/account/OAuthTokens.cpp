/*
 * Works out a token's expiry from its lifetime and converts OAuthTokens to and from the JSON kept
 * between runs; a missing text key is read as an empty string.
 */
#include "account/OAuthTokens.h"

#include "shared/model/JsonCoding.h"

namespace {

QString text(const nlohmann::json& json, const char* key)
{
    return QString::fromStdString(jsoncoding::optional<std::string>(json, key).value_or(std::string()));
}

} // namespace

std::optional<Date> OAuthTokens::expiryFor(const QVariant& expiresIn, Date now)
{
    if (!expiresIn.isValid() || expiresIn.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 seconds = expiresIn.toLongLong(&ok);
    // A lifetime of 0, -5 or unreadable text gives `now`, already over; 3600 gives now plus 3600
    // seconds.
    if (!ok || seconds <= 0)
        return now;
    return now.addingSeconds(static_cast<double>(seconds));
}

void to_json(nlohmann::json& json, const OAuthTokens& tokens)
{
    json = {{"access_token", tokens.accessToken.toStdString()},
            {"refresh_token", tokens.refreshToken.toStdString()},
            {"id_token", tokens.idToken.toStdString()},
            {"token_type", tokens.tokenType.toStdString()}};
    // expires_at is written only when known, so reading the JSON back gives no expiry again.
    if (tokens.expiresAt)
        json["expires_at"] = *tokens.expiresAt;
}

void from_json(const nlohmann::json& json, OAuthTokens& tokens)
{
    jsoncoding::expectObject(json);
    // The fields go into a fresh object, and `tokens` is assigned only after every field has been
    // read.
    OAuthTokens read;
    read.accessToken = text(json, "access_token");
    read.refreshToken = text(json, "refresh_token");
    read.idToken = text(json, "id_token");
    read.tokenType = text(json, "token_type");
    read.expiresAt = jsoncoding::optional<Date>(json, "expires_at");
    tokens = std::move(read);
}
