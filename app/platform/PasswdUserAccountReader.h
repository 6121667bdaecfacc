#pragma once

#include "platform/UserAccountReader.h"

namespace platform {

// The system's passwd database through getpwuid_r(3). It takes no root folder:
// the database may live in /etc/passwd, LDAP or systemd-userdb, and the C
// library's name service knows which, so tests use a fake instead.
class PasswdUserAccountReader final : public UserAccountReader {
public:
    uid_t currentUserId() const override;
    std::optional<QString> accountName(uid_t uid) const override;
};

} // namespace platform
