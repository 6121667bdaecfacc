#pragma once

#include <stdexcept>

// The cleanup scan ran every step but the disk-space reading gave no figures.
class CleanupScanError : public std::runtime_error {
public:
    enum class Kind { missingDiskSpace };

    explicit CleanupScanError(Kind kind = Kind::missingDiskSpace)
        : std::runtime_error("CleanupScanError.missingDiskSpace: the start-up volume reported no figures")
        , m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
