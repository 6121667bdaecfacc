/*
 * Test-side control of the local cloud script, which `LocalServer` starts with the given
 * arguments. Each method sends one text command through `LocalServer`'s `command()` or `records()`
 * and turns the reply into a value or an exception. `setScenario` and `loadScenario` throw unless
 * the reply is exactly "OK". `waitForRequests` polls `recorded()` until enough requests have
 * arrived.
 */
#include "libkwvc/CloudServer.h"

#include "support/Patience.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kwvctest {

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

CloudServer::CloudServer(const std::vector<std::string> &arguments) : LocalServer("kwvc_cloud.py", arguments) {}

void CloudServer::setScenario(const std::string &json)
{
    // The scenario goes out as one "SET" line, so line breaks become spaces. JSON treats a space
    // between tokens the same as a line break.
    std::string oneLine = json;
    for (char &c : oneLine)
        if (c == '\n' || c == '\r')
            c = ' ';
    if (command("SET " + oneLine) != "OK")
        throw std::runtime_error("scenario refused");
}

void CloudServer::loadScenario(const std::string &path)
{
    if (command("LOAD " + path) != "OK")
        throw std::runtime_error("scenario refused: " + path);
}

std::vector<std::string> CloudServer::recorded() { return records("RECORDED"); }

// `atoi` turns a reply that is not a number into 0.
int CloudServer::connections() { return atoi(command("CONNECTIONS").c_str()); }

std::vector<std::string> CloudServer::waitForRequests(size_t count)
{
    std::vector<std::string> requests;
    // The list is fetched again on every poll. If patience runs out, the last list is returned
    // even when it holds fewer than `count` requests.
    testsupport::pollUntil([&] { return (requests = recorded()).size() >= count; });
    return requests;
}

} // namespace kwvctest
