#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kwsdk {

// Finds many byte patterns in one pass (Aho–Corasick, compiled into a dense
// transition table so the inner loop is one load per byte). The table costs
// 1 KiB per trie state, hence the cap.
class PatternMatcher {
public:
    static constexpr size_t maxStates = size_t(1) << 17;

    // Patterns are raw bytes; their index is what a match reports.
    bool build(const std::vector<std::string>& patterns, std::string& error);
    bool empty() const { return m_next.empty(); }

    // Feeds `size` bytes starting at stream offset `base`, continuing from
    // `state`. For each pattern that ends inside the bytes, calls
    // `onMatch(patternIndex, endOffset)` where endOffset is one past the
    // pattern's last byte; a true return stops the feed.
    template<typename OnMatch>
    bool feed(uint32_t& state, const uint8_t* data, size_t size, uint64_t base, OnMatch&& onMatch) const
    {
        const uint32_t* next = m_next.data();
        const bool* starts = m_startsPattern;
        uint32_t current = state;
        for (size_t i = 0; i < size; ++i) {
            // At the root most bytes begin no pattern: skipping them needs no
            // table walk, whose loads depend on each other.
            if (current == 0) {
                i = skipToStart(data, i, size, starts);
                if (i == size)
                    break;
            }
            current = next[(current & stateMask) * 256 + data[i]];
            if (current & hasOutputFlag) {
                for (uint32_t pattern : m_outputs[current & stateMask]) {
                    if (onMatch(pattern, base + i + 1)) {
                        state = current;
                        return true;
                    }
                }
            }
        }
        state = current;
        return false;
    }

private:
    // The first index from `i` whose byte begins some pattern, or `size`.
    size_t skipToStart(const uint8_t* data, size_t i, size_t size, const bool* starts) const
    {
#if defined(__SSE2__)
        // Few distinct first bytes (a small signature set): compare sixteen
        // bytes at a time against each of them.
        if (m_startByteCount > 0 && m_startByteCount <= maxVectorStartBytes) {
            while (i + 16 <= size) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
                __m128i hits = _mm_setzero_si128();
                for (int k = 0; k < m_startByteCount; ++k)
                    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, m_startVectors[k]));
                const int mask = _mm_movemask_epi8(hits);
                if (mask != 0)
                    return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
                i += 16;
            }
        }
#endif
        while (i < size && !starts[data[i]])
            ++i;
        return i;
    }

    static constexpr int maxVectorStartBytes = 4;
    static constexpr uint32_t hasOutputFlag = 0x80000000u;
    static constexpr uint32_t stateMask = 0x7fffffffu;

    std::vector<uint32_t> m_next;
    bool m_startsPattern[256] = {};
    int m_startByteCount = 0;
#if defined(__SSE2__)
    __m128i m_startVectors[maxVectorStartBytes] = {};
#endif
    std::vector<std::vector<uint32_t>> m_outputs;
};

} // namespace kwsdk
