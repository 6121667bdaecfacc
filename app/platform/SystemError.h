#pragma once

#include <QString>

#include <string>
#include <system_error>

namespace platform {

// Throws the failure of a system call on `path`: the error, and the step and
// the path in the message ("rename /home/u/.config/x").
[[noreturn]] inline void throwSystemError(int error, const char* step, const QString& path)
{
    throw std::system_error(error, std::generic_category(), std::string(step) + " " + path.toStdString());
}

} // namespace platform
