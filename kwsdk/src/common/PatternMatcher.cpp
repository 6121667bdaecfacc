/*
 * Compiles the pattern list into the dense Aho–Corasick table that PatternMatcher::feed walks. A
 * trie is built first, one row of 256 next-state entries per state; then a breadth-first pass
 * fills every missing edge from the failure state, so each state has a complete row. The root's
 * row then yields the table of bytes that begin some pattern and, with SSE2, up to four broadcast
 * vectors for skipToStart. Last, every edge into a state with outputs gets the high flag bit, so
 * feed can test for matches without reading the output lists.
 */
#include "PatternMatcher.h"

#include <deque>
#include <limits>

namespace kwsdk {

bool PatternMatcher::build(const std::vector<std::string>& patterns, std::string& error)
{
    // noEdge marks a trie edge not yet made; after the breadth-first pass none is left.
    constexpr uint32_t noEdge = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> next(256, noEdge);
    std::vector<std::vector<uint32_t>> outputs(1);

    for (uint32_t index = 0; index < patterns.size(); ++index) {
        uint32_t state = 0;
        for (unsigned char byte : patterns[index]) {
            uint32_t& edge = next[size_t(state) * 256 + byte];
            if (edge == noEdge) {
                // outputs holds one list per state, so its size is the state count, and no state
                // is made past maxStates.
                if (outputs.size() >= maxStates) {
                    error = "signature patterns exceed the matcher's limit of " + std::to_string(maxStates)
                        + " states";
                    return false;
                }
                edge = static_cast<uint32_t>(outputs.size());
                outputs.emplace_back();
                next.resize(next.size() + 256, noEdge);
            }
            state = next[size_t(state) * 256 + byte];
        }
        // A duplicate pattern ends on the same state and adds its own index, so both indices are
        // reported.
        outputs[state].push_back(index);
    }

    // Breadth-first: every state's failure link is final before its children
    // are completed, so missing edges can borrow the failure state's edges.
    std::vector<uint32_t> failure(outputs.size(), 0);
    std::deque<uint32_t> queue;
    // At the root, a byte that begins no pattern loops back to state 0, and the root's children
    // fail to the root.
    for (int byte = 0; byte < 256; ++byte) {
        uint32_t& edge = next[byte];
        if (edge == noEdge) {
            edge = 0;
        } else {
            failure[edge] = 0;
            queue.push_back(edge);
        }
    }
    while (!queue.empty()) {
        const uint32_t state = queue.front();
        queue.pop_front();
        // The failure state was dequeued earlier, so its list already holds all it inherits; a
        // match thus reports every pattern that is a suffix of the text read.
        const auto& inherited = outputs[failure[state]];
        outputs[state].insert(outputs[state].end(), inherited.begin(), inherited.end());
        for (int byte = 0; byte < 256; ++byte) {
            uint32_t& edge = next[size_t(state) * 256 + byte];
            const uint32_t fallback = next[size_t(failure[state]) * 256 + byte];
            if (edge == noEdge) {
                edge = fallback;
            } else {
                failure[edge] = fallback;
                queue.push_back(edge);
            }
        }
    }

    m_startByteCount = 0;
    for (int byte = 0; byte < 256; ++byte) {
        // A nonzero entry in the root's row means the byte leads out of the root, that is, begins
        // a pattern.
        m_startsPattern[byte] = next[byte] != 0;
        if (m_startsPattern[byte]) {
#if defined(__SSE2__)
            if (m_startByteCount < maxVectorStartBytes)
                m_startVectors[m_startByteCount] = _mm_set1_epi8(static_cast<char>(byte));
#endif
            ++m_startByteCount;
        }
    }
    // Done after the start bytes are read from the plain root row; feed masks the flag off with
    // stateMask before it indexes.
    for (uint32_t& edge : next) {
        if (!outputs[edge].empty())
            edge |= hasOutputFlag;
    }
    m_next = std::move(next);
    m_outputs = std::move(outputs);
    return true;
}

} // namespace kwsdk
