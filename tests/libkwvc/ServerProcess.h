// Runs one of the Python test servers of tests/servers as a child process:
// it ends when its standard input closes, and its first output line says
// where it listens.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace kwvctest {

class ServerProcess {
public:
    // Starts tests/servers/<script> with `arguments` and reads its first line.
    ServerProcess(const std::string &script, const std::vector<std::string> &arguments);
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    const std::string &firstLine() const { return m_firstLine; }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    std::string m_firstLine;
};

// Sends one command line to a test server's control port on 127.0.0.1 and
// returns its reply: one line, or with `countedLines` a first line holding a
// count n followed by n lines (all joined with "\n").
std::string controlCommand(int port, const std::string &line, bool countedLines = false);

// The local TLS server (tests/servers/kwvc_tls_server.py) on 127.0.0.1.
class TlsServer {
public:
    TlsServer(const std::string &certFile, const std::string &keyFile, const std::vector<std::string> &extra = {});
    int port() const { return m_port; }

private:
    ServerProcess m_process;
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
    ServerProcess m_process;
    int m_port = 0;
    int m_controlPort = 0;
};

} // namespace kwvctest
