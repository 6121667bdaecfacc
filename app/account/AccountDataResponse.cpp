/*
 * Gives the account data response its debug text and its JSON form: writing puts the details under
 * "details", and reading requires an object holding that member.
 */
#include "account/AccountDataResponse.h"

#include "shared/model/JsonCoding.h"

QString AccountDataResponse::debugDescription() const
{
    return QStringLiteral("AccountDataResponse(\n  details: ") + details.debugDescription() + QStringLiteral("\n)");
}

void to_json(nlohmann::json& json, const AccountDataResponse& response)
{
    json = {{"details", response.details}};
}

void from_json(const nlohmann::json& json, AccountDataResponse& response)
{
    jsoncoding::expectObject(json);
    response = AccountDataResponse{jsoncoding::required<AccountDetails>(json, "details")};
}
