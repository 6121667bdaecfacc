/*
 * Runs one thread that watches two things: resolv.conf, through inotify on its folder and on the
 * folder of the file it links to, and the main routing table, through a netlink route socket. It
 * calls config.on_change once changes have been quiet for config.quiet_ms. net_awareness_start
 * builds the record and starts the thread, which opens its descriptors under the record's mutex
 * and then polls them together with an eventfd. net_awareness_stop waits for that setup through
 * the mutex, raises stopping, writes the eventfd and joins the thread before closing anything. In
 * a forked child the record has no thread, so stop only closes the copied descriptors.
 */
#include "unix/net_awareness.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <linux/netlink.h>
#include <new>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <pthread.h>
#include <sstream>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "unix/kwvc_log.h"
#include "unix/resolv_conf.h"

namespace {

// Folders are watched rather than the file, because the file is often replaced by a create or a
// rename, which would end a watch on the old file.
constexpr uint32_t FOLDER_EVENTS = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
constexpr size_t NETLINK_BUFFER = 8192;
constexpr size_t INOTIFY_BUFFER = 4096;

// '/etc/resolv.conf' gives '/etc', '/x' gives '/', and a bare name gives '.'.
std::string folder_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A missing or unreadable file reads as empty text.
std::string file_text(const std::string &path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Monotonic, so a change of the wall clock does not move the quiet deadline.
int64_t now_ms()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

} // namespace

struct net_awareness {
    net_awareness_config config;
    pthread_t thread;
    pid_t owner; // the process whose thread it is: a forked child has no such thread
    pthread_mutex_t mutex; // held while the thread sets up, so that a stop waits for it
    std::atomic<bool> stopping{false};
    // The eventfd that net_awareness_stop writes to wake the poll.
    int stop_fd = -1;
    int inotify_fd = -1;
    int netlink_fd = -1;
    // The folders watched and the names that matter in them: resolv.conf
    // itself, and the file it links to.
    int watches[2] = {-1, -1};
    std::string watched_folders[2];
    std::string watched_names[2];
    // The resolv.conf text at the last check; a touch counts as a change only when the text
    // differs from it.
    std::string last_text;
};

namespace {

// When the slot already watches this folder, only the name changes. A failed add leaves -1 in the
// slot, so no event matches that slot.
void watch_folder(net_awareness *na, int slot, const std::string &path)
{
    std::string folder = folder_of(path), name = name_of(path);
    if (na->watches[slot] >= 0 && na->watched_folders[slot] == folder) {
        na->watched_names[slot] = name;
        return;
    }
    if (na->watches[slot] >= 0)
        inotify_rm_watch(na->inotify_fd, na->watches[slot]);
    na->watches[slot] = inotify_add_watch(na->inotify_fd, folder.c_str(), FOLDER_EVENTS | IN_ONLYDIR);
    na->watched_folders[slot] = folder;
    na->watched_names[slot] = name;
    if (na->watches[slot] < 0)
        KWVC_WARN("cannot watch %s: %s\n", folder.c_str(), strerror(errno));
}

// resolv.conf and, when it is a link, the file it ends at (which may move
// when the link is replaced).
void update_watches(net_awareness *na)
{
    if (na->inotify_fd < 0)
        return;
    watch_folder(na, 0, na->config.resolv_conf);
    char target[PATH_MAX];
    // realpath follows links, so slot 1 is used only when resolv.conf is a link. Because
    // report_if_changed calls this again on every touch, a retargeted link is followed.
    if (realpath(na->config.resolv_conf.c_str(), target) && na->config.resolv_conf != target)
        watch_folder(na, 1, target);
}

// Drains the non-blocking descriptor until read reports nothing more. An event matters when it
// names the watched file in a watched folder. Events without a name concern the folder itself and
// are ignored, while an overflow counts as a change because events were lost.
bool read_inotify(net_awareness *na)
{
    alignas(inotify_event) char buffer[INOTIFY_BUFFER];
    bool relevant = false;
    while (true) {
        ssize_t got = read(na->inotify_fd, buffer, sizeof buffer);
        if (got <= 0)
            return relevant;
        for (char *at = buffer; at < buffer + got;) {
            auto *event = reinterpret_cast<inotify_event *>(at);
            for (int slot = 0; slot < 2; ++slot)
                relevant |= event->wd == na->watches[slot] && event->len && na->watched_names[slot] == event->name;
            relevant |= (event->mask & IN_Q_OVERFLOW) != 0;
            // Each record is a header followed by len bytes of name.
            at += sizeof(inotify_event) + event->len;
        }
    }
}

// Route additions and removals of the main table; the kernel's cached and
// local routes come and go without the network changing.
bool read_netlink(net_awareness *na)
{
    alignas(nlmsghdr) char buffer[NETLINK_BUFFER];
    bool relevant = false;
    while (true) {
        // The socket is non-blocking, so the loop ends when no message is left.
        ssize_t got = recv(na->netlink_fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == ENOBUFS)
            return true; // messages were lost: assume a change
        if (got <= 0)
            return relevant;
        int length = (int)got;
        // NLMSG_OK and NLMSG_NEXT walk the messages inside the bytes received, reducing length as
        // they go.
        for (auto *message = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(message, (unsigned)length);
             message = NLMSG_NEXT(message, length)) {
            if (message->nlmsg_type != RTM_NEWROUTE && message->nlmsg_type != RTM_DELROUTE)
                continue;
            auto *route = static_cast<rtmsg *>(NLMSG_DATA(message));
            // RTM_F_CLONED marks the kernel's cached routes, which are skipped.
            relevant |= route->rtm_table == RT_TABLE_MAIN && !(route->rtm_flags & RTM_F_CLONED);
        }
    }
}

int open_netlink()
{
    int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0)
        return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // Joins the multicast groups for IPv4 and IPv6 route changes; nothing is sent, the socket only
    // listens.
    address.nl_groups = RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reports a change once the network has been quiet: a resolv.conf change
// only when the text differs from what was seen last.
void report_if_changed(net_awareness *na, bool dns_touched, bool routes_changed)
{
    bool dns_changed = false;
    if (dns_touched) {
        // Watches are renewed first, so that a link now pointing elsewhere is followed.
        update_watches(na);
        std::string text = file_text(na->config.resolv_conf);
        dns_changed = text != na->last_text;
        na->last_text = text;
    }
    // No callback is made once a stop has begun.
    if ((dns_changed || routes_changed) && !na->stopping.load() && na->config.on_change)
        na->config.on_change(na->config.context);
}

// Debounces changes. With quiet_ms 500, an event at 0 ms sets the deadline to 500 and another at
// 300 ms moves it to 800; a poll that times out at 800 with nothing new then reports. poll ignores
// descriptors of -1, so one failed source still lets the other run.
void watch_loop(net_awareness *na)
{
    pollfd fds[3] = {{na->stop_fd, POLLIN, 0}, {na->inotify_fd, POLLIN, 0}, {na->netlink_fd, POLLIN, 0}};
    bool dns_touched = false, routes_changed = false;
    int64_t deadline = -1;
    while (!na->stopping.load()) {
        int timeout = deadline < 0 ? -1 : (int)std::max<int64_t>(0, deadline - now_ms());
        int ready = poll(fds, 3, timeout);
        // EINTR repeats the loop; any other poll failure ends the thread.
        if (ready < 0 && errno != EINTR)
            break;
        // Checked again after poll, because stop wakes the loop through the eventfd, whose count
        // is never read.
        if (na->stopping.load())
            break;
        bool touched = false;
        if (fds[1].revents & POLLIN && read_inotify(na)) {
            dns_touched = touched = true;
        }
        if (fds[2].revents & POLLIN && read_netlink(na)) {
            routes_changed = touched = true;
        }
        if (touched) {
            deadline = now_ms() + na->config.quiet_ms;
            continue;
        }
        // Reached when poll timed out or woke with nothing relevant.
        if (deadline >= 0 && now_ms() >= deadline) {
            report_if_changed(na, dns_touched, routes_changed);
            dns_touched = routes_changed = false;
            deadline = -1;
        }
    }
}

void *network_awareness_th(void *arg)
{
    auto *na = static_cast<net_awareness *>(arg);
    // The mutex is held until every descriptor is set, so net_awareness_stop cannot close them
    // while they are being opened.
    pthread_mutex_lock(&na->mutex);
    na->inotify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (na->inotify_fd < 0)
        KWVC_ERR("inotify_init1 failed: %s\n", strerror(errno));
    update_watches(na);
    na->last_text = file_text(na->config.resolv_conf);
    na->netlink_fd = open_netlink();
    if (na->netlink_fd < 0)
        KWVC_ERR("netlink socket failed: %s\n", strerror(errno));
    // With neither source open the thread exits at once; stop still joins it.
    bool usable = na->inotify_fd >= 0 || na->netlink_fd >= 0;
    if (usable)
        KWVC_LOG(2, "watching %s and the routes ...\n", na->config.resolv_conf.c_str());
    pthread_mutex_unlock(&na->mutex);
    if (usable)
        watch_loop(na);
    KWVC_LOG(2, "network awareness loop exited\n");
    return nullptr;
}

void close_fd(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

} // namespace

net_awareness *net_awareness_start(const net_awareness_config &config)
{
    // nothrow new: a failed allocation returns null instead of throwing.
    auto *na = new (std::nothrow) net_awareness;
    if (!na)
        return nullptr;
    na->config = config;
    na->owner = getpid();
    pthread_mutex_init(&na->mutex, nullptr);
    na->stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, NET_AWARENESS_STACK_SIZE);
    // A failed eventfd is reported as EMFILE so that it takes the same cleanup path as a failed
    // thread creation.
    int rc = na->stop_fd < 0 ? EMFILE : pthread_create(&na->thread, &attributes, network_awareness_th, na);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        KWVC_ERR("failed to create network_awareness thread\n");
        close_fd(na->stop_fd);
        pthread_mutex_destroy(&na->mutex);
        delete na;
        return nullptr;
    }
    return na;
}

void net_awareness_stop(net_awareness *na)
{
    if (!na)
        return;
    if (na->owner != getpid()) {
        // Inherited through fork: the thread stayed in the parent, and
        // joining its copy would wait for ever. Only our copies of its files go.
        close_fd(na->stop_fd);
        close_fd(na->inotify_fd);
        close_fd(na->netlink_fd);
        delete na;
        return;
    }
    // Locking and unlocking waits for the thread's setup to finish.
    pthread_mutex_lock(&na->mutex);
    pthread_mutex_unlock(&na->mutex);
    KWVC_LOG(3, "na = %p { th: %p, inotify: %d, netlink: %d }\n", (void *)na, (void *)na->thread, na->inotify_fd,
             na->netlink_fd);
    // stopping is set before the wake, so the loop sees it once poll returns.
    na->stopping.store(true);
    uint64_t one = 1;
    if (write(na->stop_fd, &one, sizeof one) != sizeof one)
        KWVC_WARN("cannot wake the awareness thread: %s\n", strerror(errno));
    // Joined before the descriptors close, so the thread never polls a closed one.
    pthread_join(na->thread, nullptr);
    close_fd(na->stop_fd);
    close_fd(na->inotify_fd);
    close_fd(na->netlink_fd);
    pthread_mutex_destroy(&na->mutex);
    delete na;
}

// False for null and for a record inherited through fork.
bool net_awareness_is_ours(const net_awareness *awareness) { return awareness && awareness->owner == getpid(); }

