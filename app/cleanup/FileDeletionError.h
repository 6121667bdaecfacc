#pragma once

#include <stdexcept>
#include <string>

// Why one file under the home folder's bookmark was not deleted.
class FileDeletionError : public std::runtime_error {
public:
    enum class Kind {
        bookmarkStale,
        cannotAccessSecurityScope,
        fileOutsideSecurityScope,
        fileNotDeletable,
        fileNotFound,
        // Another file than the scan measured, or no longer a copy of one that stays.
        fileChangedSinceScan,
        // No other copy of its duplicate set is left on disk, and the user did
        // not choose to lose the whole set.
        lastCopyOfSet,
    };

    explicit FileDeletionError(Kind kind) : std::runtime_error(describe(kind)), m_kind(kind) {}
    Kind kind() const { return m_kind; }

    static std::string describe(Kind kind)
    {
        switch (kind) {
        case Kind::bookmarkStale: return "The home folder's bookmark is stale.";
        case Kind::cannotAccessSecurityScope: return "The home folder cannot be accessed.";
        case Kind::fileOutsideSecurityScope: return "The file is outside the home folder.";
        case Kind::fileNotDeletable: return "The file cannot be deleted by this user.";
        case Kind::fileNotFound: return "The file does not exist.";
        case Kind::fileChangedSinceScan: return "The file changed since the scan.";
        case Kind::lastCopyOfSet: return "The file is the last copy of its set left on disk.";
        }
        return "The file could not be deleted.";
    }

private:
    Kind m_kind;
};
