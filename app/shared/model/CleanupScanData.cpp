/*
 * Builds the cleanup summary from scanned groups and codes it as JSON. fromGroups adds up each
 * category's bytes and counts. It then merges the large-and-old files and the duplicate files by
 * standardised path into one map, so each file is reclaimable once at its largest size; junk is
 * added on top as summed. Byte sums are unsigned, and file counts saturate at the 64-bit limits.
 * The JSON always carries every counter, and adds stoppedBecause only when a clean stopped early.
 */
#include "shared/model/CleanupScanData.h"

#include "shared/model/JsonCoding.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace {

using Group = GroupedCleanupSnapshot::Group;
using DuplicateGroup = GroupedCleanupSnapshot::DuplicateGroup;

// Negative sizes and totals count as 0, so the unsigned cast cannot turn -1 into a huge value.
std::uint64_t nonNegative(std::int64_t value)
{
    return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

// Counts cannot realistically overflow, but a damaged payload must not cause undefined behaviour.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    // On overflow the sum sticks at the limit in b's direction: max plus 1 gives max, and min plus
    // -1 gives min.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// Adds each group's size into bytes and its count field into count, accumulating onto whatever the
// caller passes in.
template <typename G>
void sumGroups(const std::vector<G>& groups, std::uint64_t& bytes, std::int64_t& count)
{
    for (const auto& group : groups) {
        bytes += nonNegative(group.totalSizeBytes); // unsigned: wraps, never undefined
        count = saturatingAdd(count, group.count);
    }
}

// The path key of a file: its URL standardised and read back as a path.
std::string pathKey(std::string_view path)
{
    auto key = standardizedPath(path);
    // Drops one trailing slash so "/a/b/" and "/a/b" meet on one key; a lone "/" is kept as it is.
    if (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

// The number of files across all groups, used only to reserve map space up front.
template <typename G>
std::size_t fileCount(const std::vector<G>& groups)
{
    std::size_t count = 0;
    for (const auto& group : groups)
        count += group.files.size();
    return count;
}

using SizeByPath = std::unordered_map<std::string, std::uint64_t>;

// The first size for a path is stored, and a later one replaces it only if larger: 300 then 500
// keeps 500, and 500 then 300 also keeps 500.
void keepLarger(SizeByPath& sizes, std::string key, std::uint64_t size)
{
    auto [position, inserted] = sizes.try_emplace(std::move(key), size);
    if (!inserted)
        position->second = std::max(position->second, size);
}

} // namespace

CleanupScanData CleanupScanData::fromGroups(const std::vector<Group>& junkGroups,
                                            const std::vector<Group>& largeOldGroups,
                                            const std::vector<DuplicateGroup>& duplicateGroups,
                                            const Cleaned& cleaned, const std::optional<DiskSpace>& diskSpace)
{
    CleanupScanData data;
    sumGroups(junkGroups, data.junkBytes, data.junkFilesCount);
    sumGroups(largeOldGroups, data.largeAndOldBytes, data.largeAndOldFilesCount);
    // duplicateGroups receives the sum of the duplicate groups' count fields.
    sumGroups(duplicateGroups, data.duplicateBytes, data.duplicateGroups);

    SizeByPath largeOldSizes;
    largeOldSizes.reserve(fileCount(largeOldGroups));
    for (const auto& group : largeOldGroups)
        for (const auto& file : group.files)
            keepLarger(largeOldSizes, pathKey(file.path), nonNegative(file.sizeBytes));
    SizeByPath duplicateSizes;
    duplicateSizes.reserve(fileCount(duplicateGroups));
    for (const auto& group : duplicateGroups)
        for (const auto& file : group.files)
            keepLarger(duplicateSizes, pathKey(file.path.rawPath()), nonNegative(file.sizeBytes));

    // Each file once, with the largest size either list recorded for it.
    SizeByPath& reclaimable = largeOldSizes;
    // Reuses the large-and-old map as the merged map; the reserve covers the case where no paths
    // overlap.
    reclaimable.reserve(largeOldSizes.size() + duplicateSizes.size());
    // A file recorded at 400 bytes as large-and-old and at 450 as a duplicate ends at 450 and is
    // counted once.
    for (const auto& [path, size] : duplicateSizes)
        keepLarger(reclaimable, path, size);
    std::uint64_t sharedBytes = 0;
    for (const auto& [path, size] : reclaimable)
        sharedBytes += size;

    // Junk bytes are added as summed, without merging by path.
    data.reclaimableBytes = data.junkBytes + sharedBytes;
    // For example, 5 junk files, plus 3 large-old files and 2 duplicates that share one path
    // between them, give 5 + 4 = 9.
    data.reclaimableItems = saturatingAdd(data.junkFilesCount, static_cast<std::int64_t>(reclaimable.size()));

    data.junkFilesCleaned = cleaned.junkFiles;
    data.largeAndOldFilesCleaned = cleaned.largeAndOldFiles;
    data.duplicateCleaned = cleaned.duplicateFiles;
    // File totals saturate, while the byte total below is a plain unsigned sum.
    data.cleanedTotalFiles =
        saturatingAdd(saturatingAdd(cleaned.junkFiles, cleaned.largeAndOldFiles), cleaned.duplicateFiles);
    data.cleanedBytesTotal = cleaned.junkBytes + cleaned.largeAndOldBytes + cleaned.duplicateBytes;

    // Without disk-space figures, usedBytes and totalBytes stay 0.
    if (diskSpace) {
        data.usedBytes = diskSpace->used;
        data.totalBytes = diskSpace->total;
    }
    return data;
}

std::string CleanupScanData::whyItStopped() const
{
    // Puts "; " between entries: ["a", "b"] gives "a; b", and no reasons give no text.
    std::string text;
    for (const std::string& reason : stoppedBecause)
        text += (text.empty() ? "" : "; ") + reason;
    return text;
}

void to_json(nlohmann::json& json, const CleanupScanData& data)
{
    json = nlohmann::json{{"usedBytes", data.usedBytes},
                          {"totalBytes", data.totalBytes},
                          {"junkBytes", data.junkBytes},
                          {"junkFilesCount", data.junkFilesCount},
                          {"junkFilesCleaned", data.junkFilesCleaned},
                          {"largeAndOldBytes", data.largeAndOldBytes},
                          {"largeAndOldFilesCount", data.largeAndOldFilesCount},
                          {"largeAndOldFilesCleaned", data.largeAndOldFilesCleaned},
                          {"duplicateBytes", data.duplicateBytes},
                          {"duplicateGroups", data.duplicateGroups},
                          {"duplicateCleaned", data.duplicateCleaned},
                          {"reclaimableBytes", data.reclaimableBytes},
                          {"reclaimableItems", data.reclaimableItems},
                          {"cleanedBytesTotal", data.cleanedBytesTotal},
                          {"cleanedTotalFiles", data.cleanedTotalFiles}};
    // Written only when the list is non-empty, so a finished run's JSON has no such key.
    if (!data.finishedItsWork())
        json["stoppedBecause"] = data.stoppedBecause;
}

void from_json(const nlohmann::json& json, CleanupScanData& data)
{
    using jsoncoding::required;
    jsoncoding::expectObject(json);
    CleanupScanData decoded;
    decoded.usedBytes = required<std::uint64_t>(json, "usedBytes");
    decoded.totalBytes = required<std::uint64_t>(json, "totalBytes");
    decoded.junkBytes = required<std::uint64_t>(json, "junkBytes");
    decoded.junkFilesCount = required<std::int64_t>(json, "junkFilesCount");
    decoded.junkFilesCleaned = required<std::int64_t>(json, "junkFilesCleaned");
    decoded.largeAndOldBytes = required<std::uint64_t>(json, "largeAndOldBytes");
    decoded.largeAndOldFilesCount = required<std::int64_t>(json, "largeAndOldFilesCount");
    decoded.largeAndOldFilesCleaned = required<std::int64_t>(json, "largeAndOldFilesCleaned");
    decoded.duplicateBytes = required<std::uint64_t>(json, "duplicateBytes");
    decoded.duplicateGroups = required<std::int64_t>(json, "duplicateGroups");
    decoded.duplicateCleaned = required<std::int64_t>(json, "duplicateCleaned");
    decoded.reclaimableBytes = required<std::uint64_t>(json, "reclaimableBytes");
    decoded.reclaimableItems = required<std::int64_t>(json, "reclaimableItems");
    decoded.cleanedBytesTotal = required<std::uint64_t>(json, "cleanedBytesTotal");
    decoded.cleanedTotalFiles = required<std::int64_t>(json, "cleanedTotalFiles");
    // A missing key reads as an empty list, which is a clean that finished its work.
    decoded.stoppedBecause =
        jsoncoding::optional<std::vector<std::string>>(json, "stoppedBecause").value_or(std::vector<std::string>{});
    // Assigned only after every field has been read.
    data = decoded;
}
