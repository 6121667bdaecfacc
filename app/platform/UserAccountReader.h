#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

namespace platform {

// The user database: who runs the application and the account names of user ids.
class UserAccountReader {
public:
    virtual ~UserAccountReader() = default;

    // The real user id of the application.
    virtual uid_t currentUserId() const = 0;
    // The account name of `uid`, or none when the database has no entry.
    virtual std::optional<QString> accountName(uid_t uid) const = 0;
};

} // namespace platform
