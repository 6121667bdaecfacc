#pragma once

namespace platform {

// An open file descriptor that closes with its owner, for the descriptors the
// platform's openers return (openFolderBeneath and the like). Leaves errno as
// the opener set it, so a caller may still ask why an open failed.
class UniqueDescriptor {
public:
    explicit UniqueDescriptor(int fd = -1) : m_fd(fd) {}
    ~UniqueDescriptor();
    UniqueDescriptor(UniqueDescriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    UniqueDescriptor& operator=(UniqueDescriptor&&) = delete;
    UniqueDescriptor(const UniqueDescriptor&) = delete;
    UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace platform
