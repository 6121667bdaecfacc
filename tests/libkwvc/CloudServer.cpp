#include "libkwvc/CloudServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kwvctest {

namespace {

std::string env(const char *name, const char *fallback)
{
    const char *value = getenv(name);
    return value && *value ? value : fallback;
}

bool readLine(int fd, std::string &line)
{
    line.clear();
    char c;
    while (true) {
        ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        if (c == '\n')
            return true;
        line += c;
    }
}

bool readExactly(int fd, std::string &out, size_t length)
{
    out.resize(length);
    size_t done = 0;
    while (done < length) {
        ssize_t got = read(fd, &out[done], length - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += (size_t)got;
    }
    return true;
}

} // namespace

std::string sourcePath(const std::string &relative) { return env("TEST_SOURCE_DIR", ".") + "/" + relative; }

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

CloudServer::CloudServer(const std::vector<std::string> &arguments)
{
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    std::string python = env("KWVC_PYTHON", "/usr/bin/python3");
    std::string script = sourcePath("tests/servers/kwvc_cloud.py");
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork");
    if (m_pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        std::vector<char *> argv{const_cast<char *>(python.c_str()), const_cast<char *>(script.c_str())};
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        execv(python.c_str(), argv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    m_stdin = toChild[1];
    std::string line;
    if (!readLine(fromChild[0], line) || sscanf(line.c_str(), "PORTS %d %d", &m_port, &m_controlPort) != 2)
        throw std::runtime_error("the test cloud did not start: " + line);
    close(fromChild[0]);
}

CloudServer::~CloudServer()
{
    if (m_stdin >= 0)
        close(m_stdin); // the server ends when its input closes
    if (m_pid > 0) {
        for (int i = 0; i < 100; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

std::string CloudServer::address() const { return "127.0.0.1:" + std::to_string(m_port); }

std::string CloudServer::command(const std::string &line, bool multi)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)m_controlPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        throw std::runtime_error("control connect");
    }
    std::string out = line + "\n";
    if (write(fd, out.data(), out.size()) != (ssize_t)out.size()) {
        close(fd);
        throw std::runtime_error("control write");
    }
    std::string first;
    readLine(fd, first);
    if (!multi) {
        close(fd);
        return first;
    }
    std::string all = first + "\n";
    int count = atoi(first.c_str());
    for (int i = 0; i < count; ++i) {
        std::string lengthLine, bytes;
        readLine(fd, lengthLine);
        readExactly(fd, bytes, (size_t)atol(lengthLine.c_str()));
        all += lengthLine + "\n" + bytes;
    }
    close(fd);
    return all;
}

void CloudServer::setScenario(const std::string &json)
{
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

std::vector<std::string> CloudServer::recorded()
{
    std::string all = command("RECORDED", true);
    std::vector<std::string> requests;
    size_t at = all.find('\n');
    int count = atoi(all.substr(0, at).c_str());
    ++at;
    for (int i = 0; i < count; ++i) {
        size_t end = all.find('\n', at);
        size_t length = (size_t)atol(all.substr(at, end - at).c_str());
        requests.push_back(all.substr(end + 1, length));
        at = end + 1 + length;
    }
    return requests;
}

int CloudServer::connections() { return atoi(command("CONNECTIONS").c_str()); }

std::vector<std::string> CloudServer::waitForRequests(size_t count)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> requests = recorded();
    while (requests.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        requests = recorded();
    }
    return requests;
}

} // namespace kwvctest
