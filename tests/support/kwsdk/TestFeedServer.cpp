#include "support/kwsdk/TestFeedServer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace kwsdktest {

namespace {

void run(const std::string& command)
{
    // Output is discarded, so a failure shows only as a non-zero status, which throws with the
    // command's text.
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("command failed: " + command);
}

} // namespace

TestCertificates makeTestCertificates(const std::string& folder)
{
    TestCertificates certificates{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
    const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    run("openssl req -x509 " + ec + " -keyout '" + folder + "/ca.key' -out '" + certificates.caFile
        + "' -days 2 -subj '/CN=Vuruvizid Test CA' -addext basicConstraints=critical,CA:TRUE"
          " -addext keyUsage=critical,keyCertSign,cRLSign");
    run("openssl req " + ec + " -keyout '" + certificates.keyFile + "' -out '" + folder
        + "/server.csr' -subj '/CN=127.0.0.1'");
    // The temporary stream is flushed and closed at the end of this statement, before the signing
    // step below reads the extension file.
    std::ofstream(folder + "/server.ext") << "subjectAltName=IP:127.0.0.1\n"
                                             "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    run("openssl x509 -req -in '" + folder + "/server.csr' -CA '" + certificates.caFile + "' -CAkey '" + folder
        + "/ca.key' -CAcreateserial -out '" + certificates.certFile + "' -days 2 -extfile '" + folder
        + "/server.ext'");
    return certificates;
}

TestFeedServer::TestFeedServer(const std::string& root, const TestCertificates& certificates,
                               const std::string& requestLog, int delayMilliseconds,
                               const std::string& dribbledFile)
{
    std::vector<std::string> arguments = {"--root", root, "--cert", certificates.certFile, "--key",
                                          certificates.keyFile, "--delay-ms", std::to_string(delayMilliseconds)};
    if (!dribbledFile.empty()) {
        arguments.push_back("--dribble");
        arguments.push_back(dribbledFile);
    }
    if (!requestLog.empty()) {
        arguments.push_back("--log");
        arguments.push_back(requestLog);
    }
    try {
        m_process = std::make_unique<testsupport::ServerProcess>("update_feed_server.py", arguments);
        // A first line that is not a number gives 0 from atoi, so running() reports false, just as
        // when starting the server throws.
        m_port = std::atoi(m_process->firstLine().c_str());
    } catch (const std::runtime_error&) {
        m_port = 0;  // running() says so
    }
}

TestFeedServer::~TestFeedServer() = default;

} // namespace kwsdktest
