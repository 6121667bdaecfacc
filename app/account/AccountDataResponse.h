#pragma once

#include "account/AccountDetails.h"

// The accounts service's answer to the account data request. Only "details"
// is read; other members are ignored when reading and never written. The
// user manager keeps exactly this encoding under "accountData".
struct AccountDataResponse {
    AccountDetails details;

    bool operator==(const AccountDataResponse&) const = default;

    QString debugDescription() const;
};

void to_json(nlohmann::json& json, const AccountDataResponse& response);
void from_json(const nlohmann::json& json, AccountDataResponse& response);
