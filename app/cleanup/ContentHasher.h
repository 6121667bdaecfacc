#pragma once

#include "shared/async/CancellationToken.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// SHA-256 digests of duplicate candidates, as 64 lower-case hexadecimal digits.
// Files are opened without following a symbolic link; any read error, or a file
// whose length no longer matches what the walk recorded, gives no digest, which
// keeps the item out of every group.
class ContentHasher {
public:
    static constexpr std::int64_t largestFileHashedWhole = 511'999;
    static constexpr std::int64_t chunkSize = 65'536;

    // The whole content. Returns nothing when cancelled part-way.
    static std::optional<std::string> wholeFileHash(const std::string& path, std::int64_t recordedSize,
                                                    const CancellationToken& token);
    // The first and the last 65,536 bytes only: a cheap pre-filter that can never
    // by itself make two files duplicates.
    static std::optional<std::string> headAndTailHash(const std::string& path);
    // A listing of the package's contents, one line per member (hidden ones and
    // names that are not UTF-8 included): its path relative to the package,
    // prefixed with its length, its size and, for a file, the digest of its
    // content; a link gives its target. Nothing when a member cannot be read.
    static std::optional<std::string> packageHash(const std::string& path, const CancellationToken& token);

    // Files of one size read side by side, chunk by chunk: the groups (of two or
    // more, as indexes into `paths`) whose whole contents are equal byte for
    // byte, each with the SHA-256 of that content. A file stops being read as
    // soon as it differs from every other, and one digest serves each group.
    // Nothing is returned for files that cannot be read or no longer have
    // `size` bytes, or when cancelled.
    struct EqualContent {
        std::string digest;
        std::vector<std::size_t> members;
    };
    static std::vector<EqualContent> equalContents(const std::vector<std::string>& paths, std::int64_t size,
                                                   const CancellationToken& token);

    static std::string hexDigest(const unsigned char* digest, std::size_t length);
};
