#pragma once

#include "support/ServerProcess.h"

#include <memory>
#include <string>

namespace kwsdktest {

// A test CA and a certificate for the address 127.0.0.1 (and no name) signed
// by it, made with the openssl command in `folder`.
struct TestCertificates {
    std::string caFile;
    std::string certFile;
    std::string keyFile;
};
TestCertificates makeTestCertificates(const std::string& folder);

// tests/servers/update_feed_server.py serving `root` over HTTPS on 127.0.0.1.
class TestFeedServer {
public:
    // `dribbledFile`, a name in `root`, is sent two bytes a second.
    TestFeedServer(const std::string& root, const TestCertificates& certificates, const std::string& requestLog = {},
                   int delayMilliseconds = 0, const std::string& dribbledFile = {});
    ~TestFeedServer();
    TestFeedServer(const TestFeedServer&) = delete;
    TestFeedServer& operator=(const TestFeedServer&) = delete;

    bool running() const { return m_port > 0; }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(m_port); }

private:
    std::unique_ptr<testsupport::ServerProcess> m_process;
    int m_port = 0;
};

} // namespace kwsdktest
