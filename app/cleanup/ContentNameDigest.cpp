/*
 * Builds the name digest of one set of equal files from bytes that arrive in any order. The
 * constructor picks the naming ranges: the whole file, or its first and last nameChunkBytes. feed
 * hashes each piece that begins at the next expected offset and stores any piece that arrives
 * early. feedWaitingPieces then drains the stored pieces once the gap before them closes. m_range
 * and m_next mark how far the hashing has got, so the digest always covers the ranges in ascending
 * order.
 */
#include "cleanup/ContentNameDigest.h"

#include "cleanup/ContentHasher.h"

#include <algorithm>

ContentNameDigest::ContentNameDigest(std::int64_t size)
{
    if (size <= ContentHasher::largestFileNamedWhole) {
        // Up to 511,999 bytes the whole file names the set. A 1,000,000-byte file is named by [0,
        // 65,536) and [934,464, 1,000,000). The two ranges never overlap, because 511,999 is more
        // than twice 65,536.
        m_ranges[m_rangeCount++] = {0, size};
    } else {
        m_ranges[m_rangeCount++] = {0, ContentHasher::nameChunkBytes};
        m_ranges[m_rangeCount++] = {size - ContentHasher::nameChunkBytes, size};
    }
    m_next = m_ranges[0].begin;
    // An empty file has an empty first range; skipping it at once leaves nothing to feed.
    if (m_ranges[0].begin == m_ranges[0].end)
        advanceRange();
}

void ContentNameDigest::feed(std::int64_t offset, const char* bytes, std::size_t length)
{
    const std::int64_t end = offset + std::int64_t(length);
    for (int r = m_range; r < m_rangeCount; ++r) {
        // In the current range, bytes before m_next are already hashed and are clipped off, so a
        // repeated read is not hashed twice.
        const std::int64_t begin = std::max({offset, m_ranges[r].begin, r == m_range ? m_next : m_ranges[r].begin});
        const std::int64_t stop = std::min(end, m_ranges[r].end);
        if (begin >= stop)
            continue;
        const char* piece = bytes + (begin - offset);
        if (r == m_range && begin == m_next)
            feedInOrder(begin, piece, std::size_t(stop - begin));
        else
            m_waiting.try_emplace(begin, piece, std::size_t(stop - begin));
    }
    feedWaitingPieces();
}

void ContentNameDigest::feedZeros(std::int64_t offset, std::int64_t length)
{
    static constexpr std::size_t zeroBytes = 64u << 10;
    static const char zeros[zeroBytes] = {};
    // Only the naming bytes cost anything: a hole of gigabytes feeds at most
    // two chunks of zeros.
    for (int r = 0; r < m_rangeCount; ++r) {
        std::int64_t from = std::max(offset, m_ranges[r].begin);
        const std::int64_t stop = std::min(offset + length, m_ranges[r].end);
        while (from < stop) {
            // The ranges are clipped first, then fed in 64 KiB steps from one static zero buffer.
            const std::size_t step = std::size_t(std::min<std::int64_t>(stop - from, std::int64_t(zeroBytes)));
            feed(from, zeros, step);
            from += std::int64_t(step);
        }
    }
}

std::string ContentNameDigest::finish()
{
    // In start-and-end mode the bytes fed in order sit in m_kept until now, so they are hashed in
    // a single pass here.
    m_digest.feed(m_kept.data(), m_kept.size());
    return m_digest.finish();
}

void ContentNameDigest::feedInOrder(std::int64_t offset, const char* bytes, std::size_t length)
{
    if (keepsStartAndEnd()) {
        if (m_kept.empty())
            m_kept.reserve(std::size_t(2 * ContentHasher::nameChunkBytes));
        m_kept.append(bytes, length);
    } else {
        m_digest.feed(bytes, length);
    }
    m_next = offset + std::int64_t(length);
    if (m_next == m_ranges[m_range].end)
        advanceRange();
}

void ContentNameDigest::advanceRange()
{
    // Empty ranges are skipped. Once past the last range, m_next is left as it was and nothing
    // more is fed.
    while (++m_range < m_rangeCount && m_ranges[m_range].begin == m_ranges[m_range].end) {
    }
    if (m_range < m_rangeCount)
        m_next = m_ranges[m_range].begin;
}

void ContentNameDigest::feedWaitingPieces()
{
    while (!m_waiting.empty() && m_range < m_rangeCount) {
        const auto first = m_waiting.begin();
        // A gap remains before the lowest waiting piece, so it and every later piece keep waiting.
        if (first->first > m_next)
            return;
        // Only the part not fed meanwhile.
        const std::int64_t pieceEnd = first->first + std::int64_t(first->second.size());
        // A piece that lies wholly before m_next is already covered and is only erased.
        if (pieceEnd > m_next) {
            const std::size_t skip = std::size_t(m_next - first->first);
            feedInOrder(m_next, first->second.data() + skip, first->second.size() - skip);
        }
        m_waiting.erase(first);
    }
}
