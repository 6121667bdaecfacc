#pragma once

#include "shared/async/CancellationToken.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace contentreading {
class OpenFile;
}

// Equal contents among duplicate candidates, and SHA-256 digests (64 lower-case
// hexadecimal digits) that name them. Files are opened without following a
// symbolic link and without updating their access times; a file that cannot be
// read, or whose length no longer matches what the walk recorded, is in no set.
class ContentHasher {
public:
    // Read first from every file of a size: the start, then the end. Files that
    // differ there are told apart without reading further.
    static constexpr std::int64_t probeBytes = 4096;
    // Files of one size compared side by side at most; larger sets are first
    // sorted by their probes one file at a time.
    static constexpr std::size_t maxFilesComparedSideBySide = 32;
    // A set of equal files is named by the SHA-256 of its whole content up to
    // this size; above it, of its first and last `nameChunkBytes` only, which
    // can name two sets alike (wholeFileHash then tells them apart).
    static constexpr std::int64_t largestFileNamedWhole = 511'999;
    static constexpr std::int64_t nameChunkBytes = 65'536;

    // The whole content. Returns nothing when cancelled part-way.
    static std::optional<std::string> wholeFileHash(const std::string& path, std::int64_t recordedSize,
                                                    const CancellationToken& token);
    // A listing of the package's contents, one line per member (hidden ones and
    // names that are not UTF-8 included): its path relative to the package,
    // prefixed with its length, its size and, for a file, the digest of its
    // content; a link gives its target. Nothing when a member cannot be read.
    static std::optional<std::string> packageHash(const std::string& path, const CancellationToken& token);

    // The files of `paths`, all recorded with `size` bytes, whose whole contents
    // are equal byte for byte: groups of two or more (indexes into `paths`, in
    // ascending order), each with its name (see largestFileNamedWhole). Files
    // are compared before anything is hashed: their starts and ends, then the
    // rest side by side in growing chunks, each file dropping out as soon as it
    // differs from every other; the bytes that name a group are hashed as the
    // comparison reads them, so nothing is read twice (files named whole that
    // fit the read buffer together are kept there and hashed once they are
    // known to be equal, so nothing is hashed in vain). Groups too large to
    // compare side by side are hashed whole, file by file, and named by that
    // digest. Memory stays within one read buffer per thread whatever the
    // set's size, and up to 128 KiB per group still compared.
    // Nothing is returned when cancelled.
    struct EqualContent {
        std::string digest;
        std::vector<std::size_t> members;
    };
    static std::vector<EqualContent> equalContents(const std::vector<std::string>& paths, std::int64_t size,
                                                   const CancellationToken& token);

    // Whether two files already open, both recorded with `size` bytes, are
    // equal byte for byte, compared as equalContents() compares them: the
    // caller holds the very files it judged (reached without a link).
    static bool equalOpenFiles(const contentreading::OpenFile& first, const contentreading::OpenFile& second,
                               std::int64_t size, const CancellationToken& token);

    static std::string hexDigest(const unsigned char* digest, std::size_t length);
};
