// Starts one of the local test servers (a Python program under tests/servers)
// on free ports of 127.0.0.1 and talks to its control port. The server prints
// "PORTS <service port> <control port>" first and ends when its standard
// input closes, so it never outlives the test.
#pragma once

#include "support/ServerProcess.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace kwvctest {

class LocalServer {
public:
    LocalServer(const std::string &script, const std::vector<std::string> &arguments);

    int port() const { return m_port; }
    // "127.0.0.1:<port>"
    std::string address() const;
    // One control command and its one-line answer.
    std::string command(const std::string &line);
    // One control command answered by "<n>" and n length-prefixed records,
    // returned split.
    std::vector<std::string> records(const std::string &line);

private:
    testsupport::ServerProcess m_process;
    int m_port = 0;
    int m_controlPort = 0;
};

// The Basic-authenticating proxy (tests/servers/kwvc_proxy.py).
struct ProxyOptions {
    std::string user;
    std::string password;
    bool checkCredentials = true;
    std::string schemes = "Basic";
    bool rejectAll = false;
    bool closeOn407 = false;
    std::string refuseOnce; // a target prefix refused once whatever the credentials
};

class ProxyServer : public LocalServer {
public:
    explicit ProxyServer(const ProxyOptions &options);
    // Every request head the proxy received, in arrival order.
    std::vector<std::string> heads() { return records("RECORDED"); }
    int connections() { return atoi(command("CONNECTIONS").c_str()); }
};

} // namespace kwvctest
