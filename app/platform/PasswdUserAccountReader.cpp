/*
 * Takes the user id from getuid and looks up its account name with getpwuid_r, growing the buffer
 * whenever the call reports ERANGE.
 */
#include "platform/PasswdUserAccountReader.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace platform {

uid_t PasswdUserAccountReader::currentUserId() const
{
    return getuid();
}

std::optional<QString> PasswdUserAccountReader::accountName(uid_t uid) const
{
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // Uses the system's suggested size, or 16384 when sysconf gives none. Doubling stops at 1 MiB:
    // 16384 doubles six times to 1048576, and a further ERANGE gives none.
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    while (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) == ERANGE) {
        if (buffer.size() >= (1u << 20))
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    // No entry for the uid, or any error other than ERANGE, leaves result null.
    if (result == nullptr || result->pw_name == nullptr)
        return std::nullopt;
    return QString::fromUtf8(result->pw_name);
}

} // namespace platform
