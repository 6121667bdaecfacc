#pragma once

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
        uint32_t current = state;
        for (size_t i = 0; i < size; ++i) {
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
    static constexpr uint32_t hasOutputFlag = 0x80000000u;
    static constexpr uint32_t stateMask = 0x7fffffffu;

    std::vector<uint32_t> m_next;
    std::vector<std::vector<uint32_t>> m_outputs;
};

} // namespace kwsdk
