/*
 * Starts a Python test server as a child process, with a pipe to its standard input and one from
 * its standard output, and blocks until the first output line says where it listens. The server
 * runs until the destructor closes that input; if it does not exit within about two seconds it is
 * killed. controlCommand sends one line to a server's control port on the loopback address.
 * TlsServer and ConnectProxy read their ports out of the first line, and the proxy lists its
 * recorded request heads by asking its control port.
 */
#include "libkwvc/ServerProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <jansson.h>
#include <sstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "libkwvc/CloudServer.h"

namespace kwvctest {

namespace {

// KWVC_PYTHON wins when it is set and non-empty.
std::string python()
{
    const char *value = getenv("KWVC_PYTHON");
    return value && *value ? value : "/usr/bin/python3";
}

// Reads one byte at a time so that nothing after the newline is consumed and the next call still
// gets it; it retries after a signal and returns false on end of file or an error.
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

} // namespace

ServerProcess::ServerProcess(const std::string &script, const std::vector<std::string> &arguments)
{
    int toChild[2], fromChild[2];
    // O_CLOEXEC keeps the other pipe ends out of the exec'd server; dup2 clears the flag on the
    // copies made at 0 and 1.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    std::string interpreter = python();
    std::string path = sourcePath("tests/servers/" + script);
    // argv is built before fork, so the child only calls dup2, execv and _exit.
    std::vector<const char *> argv{interpreter.c_str(), path.c_str()};
    for (const std::string &argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork");
    if (m_pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        execv(interpreter.c_str(), const_cast<char *const *>(argv.data()));
        // A failed exec ends the child without output, so the parent's readLine sees end of file
        // and throws.
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    m_stdin = toChild[1];
    bool started = readLine(fromChild[0], m_firstLine);
    // Only the first line is read; the read end closes right after.
    close(fromChild[0]);
    if (!started)
        throw std::runtime_error(script + " did not start");
}

ServerProcess::~ServerProcess()
{
    if (m_stdin >= 0)
        close(m_stdin);
    if (m_pid <= 0)
        return;
    // Polls 100 times at 20 ms, about two seconds, for the server to exit on its closed input, and
    // then kills and reaps it.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

std::string controlCommand(int port, const std::string &line, bool countedLines)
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
    std::string out = line + "\n";
    if (write(fd, out.data(), out.size()) != (ssize_t)out.size()) {
        close(fd);
        throw std::runtime_error("control write");
    }
    std::string reply, next;
    readLine(fd, reply);
    // A first line of "2" followed by "a" and "b" gives "2\na\nb"; reading stops early at end of
    // file.
    if (countedLines)
        for (int count = atoi(reply.c_str()); count > 0 && readLine(fd, next); --count)
            reply += "\n" + next;
    close(fd);
    return reply;
}

TlsServer::TlsServer(const std::string &certFile, const std::string &keyFile, const std::vector<std::string> &extra)
    : m_process("kwvc_tls_server.py", [&] {
          std::vector<std::string> arguments{"--cert", certFile, "--key", keyFile};
          arguments.insert(arguments.end(), extra.begin(), extra.end());
          return arguments;
      }())
{
    // The TLS server's first line is expected as "PORT n".
    if (sscanf(m_process.firstLine().c_str(), "PORT %d", &m_port) != 1)
        throw std::runtime_error("the TLS server did not start: " + m_process.firstLine());
}

ConnectProxy::ConnectProxy(const std::vector<std::string> &arguments)
    : m_process("kwvc_connect_proxy.py", arguments)
{
    // The proxy announces both ports on its first line: "PORTS p c", with c the control port.
    if (sscanf(m_process.firstLine().c_str(), "PORTS %d %d", &m_port, &m_controlPort) != 2)
        throw std::runtime_error("the proxy did not start: " + m_process.firstLine());
}

std::vector<std::string> ConnectProxy::heads()
{
    std::istringstream lines(controlCommand(m_controlPort, "HEADS", true));
    std::string line;
    std::getline(lines, line); // the count
    std::vector<std::string> heads;
    while (std::getline(lines, line)) {
        // Each head arrives as a JSON string, which decoding turns back into its raw text; lines
        // that are not strings are skipped.
        json_t *text = json_loads(line.c_str(), JSON_DECODE_ANY, nullptr);
        if (json_is_string(text))
            heads.emplace_back(json_string_value(text));
        json_decref(text);
    }
    return heads;
}

} // namespace kwvctest
