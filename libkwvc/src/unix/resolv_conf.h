// The name servers of the system's resolver configuration (resolv(5)): the
// library reads only "nameserver" lines and takes at most three, as the C
// library's resolver does; every other setting of the file is ignored, the
// library's DNS client has fixed options of its own.
#pragma once

#include <string>
#include <sys/socket.h>
#include <vector>

// MAXNS of the C library's resolver.
constexpr size_t RESOLV_CONF_SERVERS_MAX = 3;
constexpr const char *RESOLV_CONF_DEFAULT_PATH = "/etc/resolv.conf";

struct resolv_conf_servers {
    std::vector<sockaddr_storage> taken; // at most RESOLV_CONF_SERVERS_MAX, port 53
    size_t configured = 0;               // valid "nameserver" lines in the file
};

// 0, or the errno of opening the file.
int resolv_conf_read(const char *path, resolv_conf_servers *out);
// Parses the text of a file (tests and the reader above).
void resolv_conf_parse(const std::string &text, resolv_conf_servers *out);

// The file the library reads and watches; tests point it elsewhere.
void resolv_conf_set_path(const char *path);
std::string resolv_conf_path();
