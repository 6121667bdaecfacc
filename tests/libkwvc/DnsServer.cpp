/*
 * Runs the Python DNS test server as a child process and talks to it over its control port. The
 * constructor starts kwvc_dns_server.py with one --listen or --silent pair per address, then reads
 * the control port from the server's first output line. Every other method sends a one-line text
 * command to that port through testsupport::controlCommand. setZone and reset throw unless the
 * reply is "OK". queries parses the server's log of received queries, which is a count line
 * followed by one JSON object per line. Each method after the constructor relies on m_controlPort
 * having been read there.
 */
#include "libkwvc/DnsServer.h"

#include <cstdio>
#include <jansson.h>
#include <sstream>
#include <stdexcept>

namespace kwvctest {

namespace {

std::vector<std::string> serverArguments(const std::vector<std::string> &listen, const std::vector<std::string> &silent)
{
    std::vector<std::string> arguments;
    for (const std::string &address : listen)
        arguments.insert(arguments.end(), {"--listen", address});
    for (const std::string &address : silent)
        arguments.insert(arguments.end(), {"--silent", address});
    return arguments;
}

// Replaces line breaks with spaces so multi-line zone JSON travels as one command line.
std::string oneLine(std::string text)
{
    for (char &c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace

DnsServer::DnsServer(const std::vector<std::string> &listen, const std::vector<std::string> &silent)
    : m_process("kwvc_dns_server.py", serverArguments(listen, silent))
{
    // The first line must read "PORT n"; otherwise construction throws with that line in the
    // message.
    if (sscanf(m_process.firstLine().c_str(), "PORT %d", &m_controlPort) != 1)
        throw std::runtime_error("the DNS server did not start: " + m_process.firstLine());
}

void DnsServer::setZone(const std::string &json)
{
    if (testsupport::controlCommand(m_controlPort, "ZONE " + oneLine(json)) != "OK")
        throw std::runtime_error("zone refused");
}

std::vector<DnsServer::Query> DnsServer::queries()
{
    std::istringstream lines(testsupport::controlCommand(m_controlPort, "QUERIES", true));
    std::string line;
    std::getline(lines, line); // the count
    std::vector<Query> queries;
    while (std::getline(lines, line)) {
        json_t *root = json_loads(line.c_str(), 0, nullptr);
        // Lines that fail to parse as JSON are skipped.
        if (!root)
            continue;
        // Each object supplies the server address and port the query reached, plus its id, name
        // and type.
        queries.push_back({json_string_value(json_object_get(root, "server")),
                           (int)json_integer_value(json_object_get(root, "port")),
                           (int)json_integer_value(json_object_get(root, "id")),
                           json_string_value(json_object_get(root, "name")),
                           (int)json_integer_value(json_object_get(root, "type"))});
        // Releases the parsed object once its fields are copied into the Query.
        json_decref(root);
    }
    return queries;
}

void DnsServer::reset()
{
    if (testsupport::controlCommand(m_controlPort, "RESET") != "OK")
        throw std::runtime_error("reset refused");
}

} // namespace kwvctest
