// Starts the local test cloud (tests/servers/kwvc_cloud.py) on free ports of
// 127.0.0.1 and talks to its control port.
#pragma once

#include "libkwvc/LocalServer.h"

#include <string>
#include <vector>

namespace kwvctest {

class CloudServer : public LocalServer {
public:
    // `arguments` go to the script: "--cert", "--key" for TLS, "--listen".
    explicit CloudServer(const std::vector<std::string> &arguments = {});

    // address() is the text for KWVAPORA_OPT_LOCAL_CLOUD.
    void setScenario(const std::string &json);
    void loadScenario(const std::string &path);
    std::vector<std::string> recorded();
    int connections();
    // Waits until at least `count` requests were recorded (or the test kit's
    // patience ran out) and returns them.
    std::vector<std::string> waitForRequests(size_t count);
};

// Reads a scenario or fixture file of the test tree.
using testsupport::sourcePath;
std::string readFile(const std::string &path);

} // namespace kwvctest
