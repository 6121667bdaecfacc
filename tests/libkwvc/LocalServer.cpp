/*
 * Wraps a test server process: the constructor reads both ports from the process's first line, and
 * the other methods either address the service port or forward control commands over the control
 * port. ProxyServer turns its options into command-line flags for kwvc_proxy.py.
 */
#include "libkwvc/LocalServer.h"

#include <cstdio>
#include <stdexcept>

namespace kwvctest {

LocalServer::LocalServer(const std::string &script, const std::vector<std::string> &arguments)
    : m_process(script, arguments)
{
    // m_process is declared before the ports, so the process has started and printed its first
    // line before this body runs; anything other than two numbers aborts with that line in the
    // message.
    if (sscanf(m_process.firstLine().c_str(), "PORTS %d %d", &m_port, &m_controlPort) != 2)
        throw std::runtime_error(script + " did not start: " + m_process.firstLine());
}

std::string LocalServer::address() const { return "127.0.0.1:" + std::to_string(m_port); }

std::string LocalServer::command(const std::string &line) { return testsupport::controlCommand(m_controlPort, line); }

std::vector<std::string> LocalServer::records(const std::string &line)
{
    return testsupport::controlRecords(m_controlPort, line);
}

namespace {

std::vector<std::string> proxyArguments(const ProxyOptions &options)
{
    std::vector<std::string> arguments{"--schemes", options.schemes};
    if (options.checkCredentials) {
        arguments.insert(arguments.end(), {"--user", options.user, "--password", options.password});
    }
    if (options.rejectAll)
        arguments.push_back("--reject-all");
    if (options.closeOn407)
        arguments.push_back("--close-on-407");
    if (!options.refuseOnce.empty())
        arguments.insert(arguments.end(), {"--refuse-once", options.refuseOnce});
    return arguments;
}

} // namespace

ProxyServer::ProxyServer(const ProxyOptions &options) : LocalServer("kwvc_proxy.py", proxyArguments(options)) {}

} // namespace kwvctest
