// Network-change awareness: a thread that notices when the system's DNS
// configuration or its routes change, so that the library rebuilds its
// runtime settings (new resolver, new connections) for new requests while
// requests in flight finish on the old ones.
//
// It watches resolv.conf through inotify on its folder and, when resolv.conf
// is a link (systemd-resolved, resolvconf), on the folder of the file it
// points to; a change counts only when the file's text differs from the last
// text seen. It listens to route changes of the main routing table through a
// netlink socket. Changes are gathered until the network has been quiet for
// a moment, then reported once.
//
// The callback, handed over by the layer that starts the thread, runs on the
// awareness thread. The library's callback takes
// the process-wide mutex, so the thread must be stopped before a teardown
// takes that mutex: a callback blocked on it would keep the join waiting for
// ever.
#pragma once

#include <cstdint>
#include <string>

struct net_awareness;

using net_awareness_cb = void (*)(void *context);

// Changes closer together than this are reported once.
constexpr uint32_t NET_AWARENESS_QUIET_MS = 250;
// The awareness thread's stack.
constexpr size_t NET_AWARENESS_STACK_SIZE = 2 * 1024 * 1024;

struct net_awareness_config {
    std::string resolv_conf;
    net_awareness_cb on_change = nullptr;
    void *context = nullptr;
    uint32_t quiet_ms = NET_AWARENESS_QUIET_MS;
};

// Starts the thread; null when it cannot be started.
net_awareness *net_awareness_start(const net_awareness_config &config);
// Stops and joins the thread, then frees the record; no callback runs after
// it returns. Waits for a callback that is running. In a child process made
// by fork the thread does not exist: only the record is freed. Null is allowed.
void net_awareness_stop(net_awareness *awareness);

// Whether the awareness thread runs in this process (a record inherited
// through fork has no thread behind it).
bool net_awareness_is_ours(const net_awareness *awareness);
