#include "platform/HomeFolder.h"

#include <dirent.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

std::string accountHomeFolderPath()
{
    // The re-entrant form: the scanners ask from worker threads.
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

std::string homeFolderPath()
{
    // A HOME that is set is the user's word, even when it is not absolute:
    // putting the account's home in its place would scan and clean another
    // folder than the one named. Every user of the home refuses a relative one.
    const char* variable = std::getenv("HOME");
    std::string home = variable && variable[0] != '\0' ? std::string(variable) : accountHomeFolderPath();
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

bool homeFolderCanBeListed()
{
    DIR* folder = ::opendir(homeFolderPath().c_str());
    if (!folder)
        return false;
    ::closedir(folder);
    return true;
}

} // namespace platform
