#pragma once

#include "shared/navigation/Route.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// The storage page's state: the page as a whole, its four steps and the
// figures of the last completed scan.
class StorageModuleState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Names states")
public:
    enum Value { Initial, ScanInProgress, ScanCompleted, ScanFailed };
    Q_ENUM(Value)
};

class StorageStepState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Names states")
public:
    // dirty: scanned, something to clean; scanCompleted: scanned, nothing to clean.
    enum Value { Initial, Dirty, Scanning, ScanCompleted, ScanFailed, Fixing, FixCompleted, FixFailed };
    Q_ENUM(Value)
};

enum class StorageStepID { junkFiles, largeAndOld, duplicates, trashBin };

// "junkFiles", …; none for any other text.
QString rawValue(StorageStepID id);
std::optional<StorageStepID> storageStepIDFrom(const QString& raw);
// "Junk Files", "Large & Old Files", "Files Duplicate", "Trash Bin".
QString title(StorageStepID id);
// The main window's Cleanup review of the step.
Routes::Cleanup::Route reviewRoute(StorageStepID id);
const std::vector<StorageStepID>& allStorageSteps();

enum class StorageCategoryType { applications, downloads, documents, trashBin, desktop, other };
QString rawValue(StorageCategoryType type);
std::optional<StorageCategoryType> storageCategoryTypeFrom(const QString& raw);
QColor color(StorageCategoryType type);
const std::vector<StorageCategoryType>& allStorageCategories();

enum class StorageScanMode { sequential, parallel };

struct StorageStepPayload {
    int64_t reclaimableBytes = 0;
    bool operator==(const StorageStepPayload&) const = default;
};

struct StorageStepModel {
    StorageStepID id = StorageStepID::junkFiles;
    StorageStepState::Value state = StorageStepState::Initial;
    std::optional<StorageStepPayload> payload;
    bool operator==(const StorageStepModel&) const = default;
};

struct StorageScanResults {
    int64_t totalSpace = 0;
    int64_t usedSpace = 0;
    int64_t availableSpace = 0;
    std::map<StorageCategoryType, int64_t> categories;
    QDateTime scanDate;
    int64_t junkBytes = 0;
    int64_t largeAndOldBytes = 0;
    int64_t duplicateBytes = 0;
    int64_t reclaimableBytes = 0;
    bool operator==(const StorageScanResults&) const = default;
};

struct MenuPopoverStorageModel {
    StorageModuleState::Value moduleState = StorageModuleState::Initial;
    std::vector<StorageStepModel> steps;
    std::optional<StorageScanResults> scanResults;
    bool operator==(const MenuPopoverStorageModel&) const = default;

    // Module initial; the four steps initial, without payload; no results.
    static const MenuPopoverStorageModel& initial();
    // Changes of the model that the services share.
    void setStepState(StorageStepState::Value state, StorageStepID id, std::optional<StorageStepPayload> payload = {});
    void recalculateReclaimableBytes();
};
