#pragma once

#include <QString>

namespace platform {

// The status words the rest of the application compares a disk's SMART
// status with, whatever source reported it.
namespace SmartStatusWords {
inline QString verified() { return QStringLiteral("Verified"); }
inline QString failing() { return QStringLiteral("Failing"); }
inline QString notSupported() { return QStringLiteral("Not Supported"); }
} // namespace SmartStatusWords

} // namespace platform
