/*
 * Starts the Python test servers as child processes and talks to their control ports over TCP on
 * the loopback address. The constructor forks the interpreter with one pipe on its standard input
 * and another on its standard output. It reads only the first output line, then closes the output
 * pipe. The input pipe stays open until the destructor closes it, and the destructor then waits
 * for the child to end. controlCommand and controlRecords each open a new connection per command,
 * send one line and parse the reply with readLine and readExactly.
 */
#include "support/ServerProcess.h"

#include "support/Patience.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

// Reads one line; with a `deadline`, gives up when nothing more came by then.
bool readLine(int fd, std::string& line,
              std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt)
{
    line.clear();
    char c;
    while (true) {
        // With a deadline, poll waits at most the time left before each byte; once the time is
        // used up, poll is skipped and the call returns false.
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            pollfd readable{fd, POLLIN, 0};
            const int ready = left.count() > 0 ? ::poll(&readable, 1, int(left.count())) : 0;
            // An interrupted poll loops back, so the time left is computed again from the same
            // deadline.
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
        }
        // One byte at a time, so nothing past the newline is taken from the descriptor and a
        // following readExactly still finds its bytes.
        ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // End of input or an error before a newline returns false; the bytes read so far stay in
        // `line`.
        if (got <= 0)
            return false;
        if (c == '\n')
            return true;
        line += c;
    }
}

bool readExactly(int fd, std::string& out, size_t length)
{
    // Sized first so read can fill the string in place; a length of 0 returns true with an empty
    // string.
    out.resize(length);
    size_t done = 0;
    while (done < length) {
        // read may return fewer bytes than asked, so the loop continues from `done`; end of input
        // before `length` bytes returns false.
        ssize_t got = ::read(fd, &out[done], length - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

// A connection to a control port that has been sent `line`.
class ControlConnection {
public:
    // Throws on a failed connect or write after closing the socket. Copying is deleted, so the
    // destructor closes each descriptor once.
    ControlConnection(int port, const std::string& line)
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            throw std::runtime_error("control connect");
        }
        const std::string out = line + "\n";
        // A single write; a short write counts as a failure.
        if (::write(m_fd, out.data(), out.size()) != ssize_t(out.size())) {
            ::close(m_fd);
            throw std::runtime_error("control write");
        }
    }
    ~ControlConnection() { ::close(m_fd); }
    ControlConnection(const ControlConnection&) = delete;
    ControlConnection& operator=(const ControlConnection&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::string pythonInterpreter()
{
    const char* value = std::getenv("KWVC_PYTHON");
    // An empty KWVC_PYTHON counts as unset.
    return value && *value ? value : "/usr/bin/python3";
}

std::string sourcePath(const std::string& relative)
{
    // The build's own source tree when the environment names none: CTest
    // lists the cases without the tests' environment, and cases made from
    // the tree's files must be listed too.
    const char* root = std::getenv("TEST_SOURCE_DIR");
    // For example, TEST_SOURCE_DIR=/src with "tests/servers/x.py" gives "/src/tests/servers/x.py".
    return std::string(root && *root ? root : VURUVIZID_SOURCE_DIR) + "/" + relative;
}

ServerProcess::ServerProcess(const std::string& script, const std::vector<std::string>& arguments)
{
    int toChild[2], fromChild[2];
    // O_CLOEXEC closes every pipe end at execv. The descriptors dup2 makes on 0 and 1 lack that
    // flag, so only they reach the interpreter.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    const std::string interpreter = pythonInterpreter();
    const std::string path = sourcePath("tests/servers/" + script);
    // The pointers refer to interpreter, path and the caller's arguments, all of which outlive
    // execv in the child.
    std::vector<const char*> argv{interpreter.c_str(), path.c_str()};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork");
    // If execv fails, the child leaves with _exit(127) and runs none of the parent's destructors.
    // The parent's readLine then sees end of input and throws "did not start".
    if (m_pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::execv(interpreter.c_str(), const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // Kept open: closing it is what ends the server.
    m_stdin = toChild[1];
    // A loaded machine starts the interpreter late; one that never prints
    // its first line has hung.
    const bool started = readLine(fromChild[0], m_firstLine, std::chrono::steady_clock::now() + patience());
    ::close(fromChild[0]);
    // The constructor throws, so no destructor will run. The child is therefore killed and reaped
    // here, leaving no process behind.
    if (!started) {
        ::close(m_stdin);
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        throw std::runtime_error(script + " did not start");
    }
}

ServerProcess::~ServerProcess()
{
    if (m_stdin >= 0)
        ::close(m_stdin);
    if (m_pid <= 0)
        return;
    // Up to 100 checks 20 ms apart, about two seconds, for the child to leave on its own after its
    // input closed; then SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
}

std::string controlCommand(int port, const std::string& line, bool countedLines)
{
    ControlConnection connection(port, line);
    std::string reply, next;
    readLine(connection.fd(), reply);
    // The first line's number is the count, and that line stays in the reply. For example, "2",
    // "a", "b" gives "2\na\nb". A non-numeric first line counts as 0, and end of input stops
    // early.
    if (countedLines)
        for (int count = std::atoi(reply.c_str()); count > 0 && readLine(connection.fd(), next); --count)
            reply += "\n" + next;
    return reply;
}

std::vector<std::string> controlRecords(int port, const std::string& line)
{
    ControlConnection connection(port, line);
    std::string countLine;
    readLine(connection.fd(), countLine);
    std::vector<std::string> records;
    // For example, "1", "5", "hello" gives {"hello"}. Since the bytes are read by length, a record
    // may hold newlines. The first incomplete record ends the loop, and the records read so far
    // are returned.
    for (int count = std::atoi(countLine.c_str()); count > 0; --count) {
        std::string lengthLine, bytes;
        if (!readLine(connection.fd(), lengthLine)
            || !readExactly(connection.fd(), bytes, size_t(std::atol(lengthLine.c_str()))))
            break;
        records.push_back(bytes);
    }
    return records;
}

} // namespace testsupport
