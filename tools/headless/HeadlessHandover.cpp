/*
 * Replaces the current process with another program found in the same folder as the running
 * executable, passing the same arguments.
 */
#include "HeadlessHandover.h"

#include "HeadlessCommand.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

int runProgramBesideInstead(const char* programName, char* argv[])
{
    // The running program's own file, whatever folder it was started from
    // or through whichever link.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        writeError("vuruvizid-headless: cannot find its own program: " + error.message());
        return 1;
    }
    const std::string program = (self.parent_path() / programName).string();
    ::execv(program.c_str(), argv);
    const int reason = errno;
    writeError("vuruvizid-headless: cannot run " + program + ": " + std::strerror(reason));
    return 1;
}
