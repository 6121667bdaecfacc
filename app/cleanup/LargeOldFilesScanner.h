#pragma once

#include "cleanup/FileScannerProviding.h"
#include "cleanup/HomeItem.h"
#include "cleanup/LargeAndOldFileEntry.h"
#include "cleanup/ScanExclusions.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Lists every deletable file or package of the home folder that is large
// (500,000,000 bytes or more) or old (not used for 365 days or more), grouped by
// the kind of file. Decided from metadata; only large files have their content
// type read.
class LargeOldFilesScanner final : public FileScannerProviding {
public:
    static constexpr std::int64_t largeSizeBytes = 500'000'000;
    static constexpr double oldAgeSeconds = 31'536'000;
    static constexpr int maxParallelWalks = 6;

    explicit LargeOldFilesScanner(std::string homePath = ScanExclusions::currentHomePath());

    QCoro::Task<FileScannerScanResult> scan(CancellationToken token) override;

    // The last-used date: access time, else modification time, else birth time.
    static std::optional<double> lastUsedDate(const HomeItem& item);
    // Large, old or neither, judged at `now` (seconds since 1970).
    static std::optional<LargeOldFileType> classify(const HomeItem& item, double now);

    static LargeAndOldFileCategory category(std::string_view pathExtension);
    // The category of a MIME type; nothing for the unknown default type.
    static std::optional<LargeAndOldFileCategory> categoryForMimeType(const QString& mimeTypeName);
    // A large entry's category from its content type when one can be read.
    static LargeAndOldFileCategory refinedCategory(const LargeAndOldFileEntry& entry);
    static std::vector<GroupedCleanupSnapshot::Group> makeGroups(const std::vector<LargeAndOldFileEntry>& entries);

private:
    ScanExclusions m_exclusions;
};
