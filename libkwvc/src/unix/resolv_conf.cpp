/*
 * Reads the name servers from the text of a resolver configuration file. Each line whose first
 * word is "nameserver" and whose second word is a numeric address counts toward the configured
 * total, and the first RESOLV_CONF_SERVERS_MAX of them are kept with port 53. The path the library
 * reads is one process-wide string behind a mutex, so it can be set and read from different
 * threads.
 */
#include "unix/resolv_conf.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sstream>

namespace {

constexpr const char *DNS_PORT = "53";

std::mutex path_mutex;
std::string configured_path = RESOLV_CONF_DEFAULT_PATH;

// A numeric address only (with an IPv6 scope such as "%eth0"): nothing is
// ever looked up to read the resolver configuration.
bool parse_address(const std::string &text, sockaddr_storage *out)
{
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(text.c_str(), DNS_PORT, &hints, &found) != 0)
        return false;
    // The address is copied only when it fits in sockaddr_storage; otherwise the line is skipped
    // like an unparseable one.
    bool ok = found->ai_addrlen <= sizeof *out;
    if (ok) {
        memset(out, 0, sizeof *out);
        memcpy(out, found->ai_addr, found->ai_addrlen);
    }
    freeaddrinfo(found);
    return ok;
}

} // namespace

void resolv_conf_parse(const std::string &text, resolv_conf_servers *out)
{
    out->taken.clear();
    out->configured = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword, address;
        // A line needs at least two words. Words after the address are ignored, and a lone
        // "nameserver" is skipped.
        if (!(words >> keyword >> address) || keyword != "nameserver")
            continue;
        sockaddr_storage server;
        if (!parse_address(address, &server))
            continue;
        // Every valid line is counted, so with five valid lines configured is 5 while taken holds
        // 3.
        ++out->configured;
        if (out->taken.size() < RESOLV_CONF_SERVERS_MAX)
            out->taken.push_back(server);
    }
}

int resolv_conf_read(const char *path, resolv_conf_servers *out)
{
    std::ifstream file(path);
    if (!file) {
        // errno can be 0 after a failed open, so ENOENT is returned in that case and a failed open
        // never returns 0.
        int error = errno ? errno : ENOENT;
        out->taken.clear();
        out->configured = 0;
        return error;
    }
    std::stringstream text;
    text << file.rdbuf();
    resolv_conf_parse(text.str(), out);
    return 0;
}

void resolv_conf_set_path(const char *path)
{
    std::lock_guard<std::mutex> lock(path_mutex);
    // A null or empty path restores the default.
    configured_path = path && *path ? path : RESOLV_CONF_DEFAULT_PATH;
}

std::string resolv_conf_path()
{
    std::lock_guard<std::mutex> lock(path_mutex);
    return configured_path;
}
