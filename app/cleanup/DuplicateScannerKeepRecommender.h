#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Chooses, among the copies of one content, the copy that should stay: one in a
// preferred folder over one in a discouraged folder, an unmarked name over a
// "copy" name, then the older, the larger, the shorter path (in characters).
class DuplicateScannerKeepRecommender {
public:
    DuplicateScannerKeepRecommender() = delete;

    // The path to keep, or nothing for an empty list. Reads sizes and dates.
    static std::optional<std::string> recommendKeep(const std::vector<std::string>& paths);

    struct ScoredPath {
        std::string path;
        int score = 0;
        std::int64_t size = 0;
        double date = 0;  // seconds since 1970; the time of scoring when unknown
    };

    // The best copy by a single pass: "a goes before b" with dates within one
    // second counting as equal is not a strict ordering, so it is never handed to
    // a sort; each candidate only has to beat the best found so far.
    static std::optional<std::string> best(const std::vector<ScoredPath>& candidates);
    static bool goesBefore(const ScoredPath& a, const ScoredPath& b);

    static int folderScore(std::string_view path);
    static int nameScore(std::string_view path);
};
