// Starts the local test cloud (tests/servers/kwvc_cloud.py) on free ports of
// 127.0.0.1 and talks to its control port.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace kwvctest {

class CloudServer {
public:
    // `arguments` go to the script: "--cert", "--key" for TLS, "--listen".
    explicit CloudServer(const std::vector<std::string> &arguments = {});
    ~CloudServer();
    CloudServer(const CloudServer &) = delete;
    CloudServer &operator=(const CloudServer &) = delete;

    int port() const { return m_port; }
    // "127.0.0.1:<port>", the text for KWVAPORA_OPT_LOCAL_CLOUD.
    std::string address() const;
    void setScenario(const std::string &json);
    void loadScenario(const std::string &path);
    std::vector<std::string> recorded();
    int connections();
    // Waits (bounded) until at least `count` requests were recorded.
    std::vector<std::string> waitForRequests(size_t count);

private:
    std::string command(const std::string &line, bool multi = false);

    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
    int m_controlPort = 0;
};

// Reads a scenario or fixture file of the test tree.
std::string sourcePath(const std::string &relative);
std::string readFile(const std::string &path);

} // namespace kwvctest
