#include "libkwvc/LocalServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "libkwvc/CloudServer.h"

namespace kwvctest {

namespace {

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

int connectControl(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        throw std::runtime_error("control connect");
    }
    return fd;
}

} // namespace

LocalServer::LocalServer(const std::string &script, const std::vector<std::string> &arguments)
{
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    const char *configured = getenv("KWVC_PYTHON");
    std::string python = configured && *configured ? configured : "/usr/bin/python3";
    std::string path = sourcePath("tests/servers/" + script);
    std::vector<const char *> argv{python.c_str(), path.c_str()};
    for (const std::string &argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork");
    if (m_pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        execv(python.c_str(), const_cast<char *const *>(argv.data()));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    m_stdin = toChild[1];
    std::string line;
    bool started = readLine(fromChild[0], line) && sscanf(line.c_str(), "PORTS %d %d", &m_port, &m_controlPort) == 2;
    close(fromChild[0]);
    if (!started)
        throw std::runtime_error(script + " did not start: " + line);
}

LocalServer::~LocalServer()
{
    if (m_stdin >= 0)
        close(m_stdin);
    if (m_pid <= 0)
        return;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

std::string LocalServer::address() const { return "127.0.0.1:" + std::to_string(m_port); }

std::string LocalServer::command(const std::string &line)
{
    int fd = connectControl(m_controlPort);
    std::string out = line + "\n";
    if (write(fd, out.data(), out.size()) != (ssize_t)out.size()) {
        close(fd);
        throw std::runtime_error("control write");
    }
    std::string answer;
    readLine(fd, answer);
    close(fd);
    return answer;
}

std::vector<std::string> LocalServer::records(const std::string &line)
{
    int fd = connectControl(m_controlPort);
    std::string out = line + "\n";
    std::vector<std::string> found;
    if (write(fd, out.data(), out.size()) == (ssize_t)out.size()) {
        std::string countLine;
        readLine(fd, countLine);
        int count = atoi(countLine.c_str());
        for (int i = 0; i < count; ++i) {
            std::string lengthLine, bytes;
            if (!readLine(fd, lengthLine) || !readExactly(fd, bytes, (size_t)atol(lengthLine.c_str())))
                break;
            found.push_back(bytes);
        }
    }
    close(fd);
    return found;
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
