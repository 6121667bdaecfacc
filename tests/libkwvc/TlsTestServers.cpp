/*
 * Starts the TLS server and the tunnelling proxy as child processes and reads the ports each
 * prints on its first output line, throwing with that line when it does not parse. The proxy's
 * heads are fetched from its own control port.
 */
#include "libkwvc/TlsTestServers.h"

#include <jansson.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace kwvctest {

TlsServer::TlsServer(const std::string &certFile, const std::string &keyFile, const std::vector<std::string> &extra)
    : m_process("kwvc_tls_server.py", [&] {
          std::vector<std::string> arguments{"--cert", certFile, "--key", keyFile};
          arguments.insert(arguments.end(), extra.begin(), extra.end());
          return arguments;
      }())
{
    if (sscanf(m_process.firstLine().c_str(), "PORT %d", &m_port) != 1)
        throw std::runtime_error("the TLS server did not start: " + m_process.firstLine());
}

ConnectProxy::ConnectProxy(const std::vector<std::string> &arguments)
    : m_process("kwvc_connect_proxy.py", arguments)
{
    if (sscanf(m_process.firstLine().c_str(), "PORTS %d %d", &m_port, &m_controlPort) != 2)
        throw std::runtime_error("the proxy did not start: " + m_process.firstLine());
}

std::vector<std::string> ConnectProxy::heads()
{
    std::istringstream lines(testsupport::controlCommand(m_controlPort, "HEADS", true));
    std::string line;
    std::getline(lines, line); // the count
    std::vector<std::string> heads;
    while (std::getline(lines, line)) {
        // Each line holds one head as a JSON string; a line that does not decode to a string is
        // dropped.
        json_t *text = json_loads(line.c_str(), JSON_DECODE_ANY, nullptr);
        if (json_is_string(text))
            heads.emplace_back(json_string_value(text));
        json_decref(text);
    }
    return heads;
}

} // namespace kwvctest
