// The local DNS server (tests/servers/kwvc_dns_server.py) on port 53 of
// 127.0.0.x addresses; usable only inside the private network of
// PrivateNetwork.h.
#pragma once

#include <string>
#include <vector>

#include "support/ServerProcess.h"

namespace kwvctest {

class DnsServer {
public:
    // Answers on every address of `listen`; records but never answers on `silent`.
    explicit DnsServer(const std::vector<std::string> &listen, const std::vector<std::string> &silent = {});

    struct Query {
        std::string server;
        int port;
        int id;
        std::string name; // with the letter case it was asked in
        int type;
    };
    // The zone as the server's JSON object {"names": {...}}.
    void setZone(const std::string &json);
    std::vector<Query> queries();
    void reset();

private:
    testsupport::ServerProcess m_process;
    int m_controlPort = 0;
};

} // namespace kwvctest
