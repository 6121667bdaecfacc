#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <cstdint>
#include <string>

// The signed-in user's profile as the accounts service gives it. Every member
// is required when reading, and must be of its own kind ("status" a whole
// number, "optin" a Boolean); a reply missing one is not a profile.
struct AccountDetails {
    std::string id;
    std::string language;
    std::int64_t status = 0;
    bool optin = false;
    std::string firstName;
    std::string lastName;
    std::string email;

    bool operator==(const AccountDetails&) const = default;

    // The multi-line form the debug log shows ("AccountDetails(\n  id: …").
    QString debugDescription() const;
};

void to_json(nlohmann::json& json, const AccountDetails& details);
void from_json(const nlohmann::json& json, AccountDetails& details);
