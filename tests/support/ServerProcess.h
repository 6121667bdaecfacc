// Runs one of the Python test servers of tests/servers as a child process:
// it ends when its standard input closes (tests/servers/listener.py), so it
// never outlives the test, and its first output line says where it listens.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class ServerProcess {
public:
    // Starts tests/servers/<script> with `arguments` and reads its first line.
    ServerProcess(const std::string& script, const std::vector<std::string>& arguments);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::string& firstLine() const { return m_firstLine; }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    std::string m_firstLine;
};

// Sends one command line to a test server's control port on 127.0.0.1 and
// returns its reply: one line, or with `countedLines` a first line holding a
// count n followed by n lines (all joined with "\n").
std::string controlCommand(int port, const std::string& line, bool countedLines = false);
// Sends one command line whose reply is a count n followed by n records, each
// a line with its length and then that many bytes; returns the records.
std::vector<std::string> controlRecords(int port, const std::string& line);

// The interpreter for the tests' Python programs: KWVC_PYTHON, or the
// system's own. Never the first python3 on the PATH, which may be a version
// manager's shim: that costs some fifteen times the processor time of the
// interpreter itself at each start, seconds on a loaded machine.
std::string pythonInterpreter();

// A file of the source tree (TEST_SOURCE_DIR, the build's own tree without it).
std::string sourcePath(const std::string& relative);

} // namespace testsupport
