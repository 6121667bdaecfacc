/*
 * Moves the process into its own network namespace, once, and brings up its loopback. As root it
 * unshares only the network. Otherwise it also creates a user namespace and maps the current user
 * and group to root inside it, which gives the rights to configure the loopback.
 * enterPrivateNetwork runs both steps in a static initialiser, so only the first call does the
 * work. Every later call returns the same result and the same message.
 */
#include "libkwvc/PrivateNetwork.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kwvctest {

namespace {

bool writeProcFile(const char *path, const std::string &text)
{
    std::ofstream out(path);
    out << text;
    return out.good();
}

// Without root, a user namespace in which we are root comes first.
bool unshareNetwork(std::string *why)
{
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNET) == 0)
            return true;
        *why = std::string("unshare(CLONE_NEWNET): ") + strerror(errno);
        return false;
    }
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        *why = std::string("unshare(CLONE_NEWUSER | CLONE_NEWNET): ") + strerror(errno);
        return false;
    }
    // setgroups must be denied before an unprivileged process may write gid_map. Each map line
    // maps id 0 inside to the one real id outside.
    if (!writeProcFile("/proc/self/setgroups", "deny") ||
        !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        *why = "cannot map the user into the new namespace";
        return false;
    }
    return true;
}

bool loopbackUp(std::string *why)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // Reads the current flags first, so that adding IFF_UP keeps the others.
    bool ok = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    if (!ok)
        *why = std::string("cannot bring the loopback up: ") + strerror(errno);
    if (fd >= 0)
        close(fd);
    return ok;
}

} // namespace

bool enterPrivateNetwork(std::string *why)
{
    static std::string failure;
    static const bool entered = [] { return unshareNetwork(&failure) && loopbackUp(&failure); }();
    if (!entered && why)
        *why = failure;
    return entered;
}

} // namespace kwvctest
