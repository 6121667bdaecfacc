#pragma once

#include <stdexcept>

// Errors of the Cleanup area. `noAccess`: the home folder's bookmark is missing
// when a fix must delete files; `diskSpaceUnavailable`: the Cleanup page read no
// disk figures; `staleBookmark` is raised by no operation.
class CleanupError : public std::runtime_error {
public:
    enum class Kind { noAccess, staleBookmark, diskSpaceUnavailable };

    explicit CleanupError(Kind kind) : std::runtime_error(describe(kind)), m_kind(kind) {}
    Kind kind() const { return m_kind; }
    bool operator==(const CleanupError& other) const { return m_kind == other.m_kind; }

    static const char* describe(Kind kind)
    {
        switch (kind) {
        case Kind::noAccess: return "CleanupError.noAccess: the home folder's bookmark is missing";
        case Kind::staleBookmark: return "CleanupError.staleBookmark";
        case Kind::diskSpaceUnavailable: return "CleanupError.diskSpaceUnavailable";
        }
        return "CleanupError";
    }

private:
    Kind m_kind;
};
