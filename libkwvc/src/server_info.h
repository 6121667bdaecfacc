// One server (host, port, address) and one proxy, as the runtime settings
// hold them and as their pools and connections read them.
#pragma once

#include <cstdint>
#include <netinet/in.h>

struct kwvc_buf;
struct server_resolution;

struct server_info {
    char *host;
    uint32_t host_length;
    sockaddr_in address; // all-ones address: not resolved
    uint16_t port;       // host order, 0 = default
    uint32_t avg_time_ms;
    server_resolution *resolution;
};

struct kwvc_proxy {
    char *host;
    sockaddr_in address; // all-ones: no proxy
    char *user;
    char *password;
    uint32_t auth_mechanism;
    kwvc_buf *cached_header;
};


constexpr in_addr_t KWVC_ADDR_NONE = 0xFFFFFFFFu;

// The answer of an address lookup: the address, or null when none was found.
using kwvc_address_cb = void (*)(void *user_data, const sockaddr_in *address);
