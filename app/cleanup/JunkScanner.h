#pragma once

#include "cleanup/FileScannerProviding.h"
#include "cleanup/JunkScanStep.h"
#include "cleanup/JunkStepScanSummary.h"
#include "shared/logging/UnifiedLogger.h"
#include "shared/model/JunkLocations.h"

#include <map>
#include <string>
#include <vector>

// Measures the ten junk folders: per folder, how many files emptying it would
// remove and how many bytes they hold. Reads metadata only.
//
// What is counted is exactly what CleanupFileManager::emptyFolders() removes:
// deletable regular files below the folder, hidden entries and package contents
// left out, links never followed, mount points never entered. A folder reached
// through a symbolic link anywhere on its path below the home (or below "/" for
// the machine-wide ones) counts nothing. As root, the machine-wide folders
// outside the home count nothing: emptying them is never offered. With a home
// that cannot be the scope of a cleanup (HomeFolderCheck), nothing counts.
class JunkScanner final : public FileScannerProviding {
public:
    JunkScanner(UnifiedLogger logger, bool enableLogging, JunkLocations locations = JunkLocations::current());

    QCoro::Task<FileScannerScanResult> scan(CancellationToken token) override;

    std::vector<JunkScanStep> makeSteps() const;
    // Files and bytes below one folder; stops counting when cancelled.
    JunkStepScanSummary measureFolder(const std::string& folder, const CancellationToken& token) const;
    // Whether the scanner (and the fix) may touch the group's folder at all.
    bool mayTouch(JunkFileGroup group) const;

    using Tally = std::map<JunkFileCategory, std::map<JunkFileGroup, JunkStepScanSummary>>;
    static std::vector<GroupedCleanupSnapshot::Group> makeGroups(const Tally& tally);

    const UnifiedLogger& logger() const { return m_logger; }
    bool enableLogging() const { return m_enableLogging; }

private:
    UnifiedLogger m_logger;
    bool m_enableLogging;
    JunkLocations m_locations;
};
