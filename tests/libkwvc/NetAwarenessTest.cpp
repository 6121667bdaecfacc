// The network-awareness thread against real files and real routes: a
// resolv.conf in a temporary folder, routes of the test's private network.
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <mutex>
#include <net/route.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "libkwvc/PrivateNetwork.h"
#include "support/LoadAdjustedStopwatch.h"
#include "support/Patience.h"
#include "unix/net_awareness.h"

namespace {

using namespace std::chrono_literals;

struct Changes {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;

    static void record(void *context)
    {
        auto *changes = static_cast<Changes *>(context);
        std::lock_guard<std::mutex> lock(changes->mutex);
        changes->count++;
        changes->changed.notify_all();
    }
    // Waits until at least `expected` changes were reported (or the test
    // kit's patience ran out).
    int waitFor(int expected)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, testsupport::patience(), [&] { return count >= expected; });
        return count;
    }
    // What was reported after a look of four quiet periods, for changes that
    // must not be reported.
    int settled()
    {
        std::this_thread::sleep_for(400ms);
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }
};

// Whether this process has an inotify watch on `folder` (its fdinfo lists
// each watch with the watched inode in hexadecimal).
bool watchesFolder(const std::string &folder)
{
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return false;
    char inode[32];
    snprintf(inode, sizeof inode, "ino:%lx ", (unsigned long)info.st_ino);
    DIR *descriptors = opendir("/proc/self/fdinfo");
    bool found = false;
    while (descriptors && !found) {
        const dirent *entry = readdir(descriptors);
        if (!entry)
            break;
        std::ifstream fdinfo(std::string("/proc/self/fdinfo/") + entry->d_name);
        for (std::string line; !found && std::getline(fdinfo, line);)
            found = line.rfind("inotify wd:", 0) == 0 && line.find(inode) != std::string::npos;
    }
    if (descriptors)
        closedir(descriptors);
    return found;
}

// The route sockets of this process that have joined their groups, by inode.
std::set<std::string> routeSockets()
{
    std::set<std::string> sockets;
    if (DIR *descriptors = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(descriptors)) {
            char target[64] = {};
            const std::string path = std::string("/proc/self/fd/") + entry->d_name;
            if (readlink(path.c_str(), target, sizeof target - 1) > 0 && strncmp(target, "socket:[", 8) == 0)
                sockets.insert(std::string(target + 8, strcspn(target + 8, "]")));
        }
        closedir(descriptors);
    }
    std::set<std::string> listening;
    std::ifstream table("/proc/self/net/netlink");
    std::string line;
    std::getline(table, line); // the column titles
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string socket, port, groups, rmem, wmem, dump, locks, drops, inode;
        int protocol = -1;
        fields >> socket >> protocol >> port >> groups >> rmem >> wmem >> dump >> locks >> drops >> inode;
        if (protocol == NETLINK_ROUTE && groups != "00000000" && sockets.count(inode))
            listening.insert(inode);
    }
    return listening;
}

class NetAwareness : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kwvc-na-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        resolvConf = folder + "/resolv.conf";
        write(resolvConf, "nameserver 127.0.0.1\n");
    }
    void TearDown() override
    {
        net_awareness_stop(awareness);
        if (system(("rm -rf '" + folder + "'").c_str()) != 0)
            ADD_FAILURE() << "cleanup";
    }
    static void write(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::trunc) << text; }
    // The way resolver managers write: a new file renamed over the old one.
    void replace(const std::string &path, const std::string &text)
    {
        write(path + ".new", text);
        ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
    }
    void start(const std::string &watched)
    {
        net_awareness_config config;
        config.resolv_conf = watched;
        config.on_change = Changes::record;
        config.context = &changes;
        config.quiet_ms = 100;
        const std::set<std::string> socketsBefore = routeSockets();
        awareness = net_awareness_start(config);
        ASSERT_NE(awareness, nullptr);
        // The thread sets its watches up after the start returns, reads the
        // file's text, and opens its route socket last: a change made before
        // that is not one it could see.
        ASSERT_TRUE(testsupport::pollUntil([&] {
            if (!watchesFolder(folder))
                return false;
            for (const std::string &socket : routeSockets())
                if (!socketsBefore.count(socket))
                    return true;
            return false;
        }));
    }
    std::string folder, resolvConf;
    Changes changes;
    net_awareness *awareness = nullptr;
};

TEST_F(NetAwareness, aNewResolverConfigurationIsReportedOnce)
{
    start(resolvConf);
    testsupport::LoadAdjustedStopwatch burst;
    replace(resolvConf, "nameserver 127.0.0.2\n");
    write(resolvConf, "nameserver 127.0.0.2\nnameserver 127.0.0.3\n");
    // Two writes further apart than the quiet period (100 ms) are two bursts.
    const bool oneBurst = burst.elapsed() < 100ms;
    EXPECT_EQ(changes.waitFor(1), 1);
    if (oneBurst)
        EXPECT_EQ(changes.settled(), 1); // one burst, one report
    else
        EXPECT_LE(changes.settled(), 2);
    write(resolvConf, "nameserver 127.0.0.4\n");
    EXPECT_EQ(changes.waitFor(2), 2);
}

TEST_F(NetAwareness, theSameTextWrittenAgainIsNoChange)
{
    start(resolvConf);
    replace(resolvConf, "nameserver 127.0.0.1\n");
    write(folder + "/hosts", "127.0.0.1 other\n"); // another file of the folder
    EXPECT_EQ(changes.settled(), 0);
}

TEST_F(NetAwareness, aLinkedConfigurationIsFollowedToItsTarget)
{
    std::string managed = folder + "/managed";
    ASSERT_EQ(system(("mkdir -p '" + managed + "'").c_str()), 0);
    std::string target = managed + "/stub-resolv.conf";
    write(target, "nameserver 127.0.0.53\n");
    unlink(resolvConf.c_str());
    ASSERT_EQ(symlink(target.c_str(), resolvConf.c_str()), 0);
    start(resolvConf);
    replace(target, "nameserver 127.0.0.54\n");
    EXPECT_EQ(changes.waitFor(1), 1);
}

bool addRoute(const char *destination, int prefix)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    rtentry route{};
    auto *dst = reinterpret_cast<sockaddr_in *>(&route.rt_dst);
    auto *mask = reinterpret_cast<sockaddr_in *>(&route.rt_genmask);
    dst->sin_family = mask->sin_family = AF_INET;
    inet_pton(AF_INET, destination, &dst->sin_addr);
    mask->sin_addr.s_addr = htonl(~0u << (32 - prefix));
    route.rt_flags = RTF_UP;
    char device[] = "lo";
    route.rt_dev = device;
    bool ok = ioctl(fd, SIOCADDRT, &route) == 0;
    close(fd);
    return ok;
}

TEST_F(NetAwareness, aRouteChangeIsReported)
{
    std::string why;
    if (!kwvctest::enterPrivateNetwork(&why))
        GTEST_SKIP() << "no private network: " << why;
    start(resolvConf);
    ASSERT_TRUE(addRoute("10.99.0.0", 16));
    EXPECT_EQ(changes.waitFor(1), 1);
}

TEST_F(NetAwareness, afterStopNothingIsReported)
{
    start(resolvConf);
    net_awareness_stop(awareness);
    awareness = nullptr;
    write(resolvConf, "nameserver 127.0.0.9\n");
    EXPECT_EQ(changes.settled(), 0);
    net_awareness_stop(nullptr);
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A forked child inherits the record but not the thread: stopping there must
// neither wait for a thread that only the parent has nor signal the parent's
// thread through the descriptors they share.
TEST_F(NetAwareness, aForkedChildStopsWithoutWaitingForTheParentsThread)
{
    start(resolvConf);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(unsigned(std::chrono::duration_cast<std::chrono::seconds>(testsupport::patience()).count()));
        // a hang ends the child with SIGALRM
        net_awareness_stop(awareness);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    double before = cpuSeconds();
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(cpuSeconds() - before, 0.1) << "the parent's thread spins";
    write(resolvConf, "nameserver 127.0.0.8\n");
    EXPECT_EQ(changes.waitFor(1), 1); // the parent's thread is still at work
}

} // namespace
