#pragma once

#include "cleanup/ContentReading.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// The SHA-256 that names a set of equal files of one size (see
// ContentHasher::largestFileNamedWhole), fed with the bytes the comparison
// reads anyway, so that naming a set reads nothing a second time. The
// comparison reads the end probe before the middle: a piece that comes before
// its turn is kept (a few KiB) until the bytes ahead of it have been fed.
// A name of the start and end only is kept (128 KiB) and hashed once complete:
// most sets that split do so between the two, and hash nothing in vain.
class ContentNameDigest {
public:
    explicit ContentNameDigest(std::int64_t size);

    // Bytes [offset, offset + length) of the file; what lies outside the naming
    // bytes is passed over, what was fed already is not fed again.
    void feed(std::int64_t offset, const char* bytes, std::size_t length);
    // A hole of the file, which reads as zeros.
    void feedZeros(std::int64_t offset, std::int64_t length);

    // Whether every naming byte has been fed.
    bool isComplete() const { return m_range == m_rangeCount; }
    // The name, once complete.
    std::string finish();

private:
    struct Range {
        std::int64_t begin;
        std::int64_t end;
    };

    void feedInOrder(std::int64_t offset, const char* bytes, std::size_t length);
    bool keepsStartAndEnd() const { return m_rangeCount == 2; }
    void advanceRange();
    void feedWaitingPieces();

    Range m_ranges[2] = {};
    int m_rangeCount = 0;
    int m_range = 0;           // the range being fed
    std::int64_t m_next = 0;   // the next offset its digest takes
    std::map<std::int64_t, std::string> m_waiting;  // pieces read before their turn, by offset
    std::string m_kept;  // the start and the end, in order, until complete
    contentreading::DigestContext m_digest;
};
