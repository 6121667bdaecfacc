// The TLS test servers of tests/servers on 127.0.0.1, each a child process
// of the test.
#pragma once

#include "support/ServerProcess.h"

#include <string>
#include <vector>

namespace kwvctest {

// The local TLS server (tests/servers/kwvc_tls_server.py) on 127.0.0.1.
class TlsServer {
public:
    TlsServer(const std::string &certFile, const std::string &keyFile, const std::vector<std::string> &extra = {});
    int port() const { return m_port; }

private:
    testsupport::ServerProcess m_process;
    int m_port = 0;
};

// The tunnelling proxy (tests/servers/kwvc_connect_proxy.py) on 127.0.0.1.
class ConnectProxy {
public:
    explicit ConnectProxy(const std::vector<std::string> &arguments = {});
    int port() const { return m_port; }
    // Every request head the proxy received, in order.
    std::vector<std::string> heads();

private:
    testsupport::ServerProcess m_process;
    int m_port = 0;
    int m_controlPort = 0;
};

} // namespace kwvctest
