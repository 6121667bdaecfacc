/*
 * Gives storage steps and categories their stored raw strings, titles, review routes and colours,
 * and holds the popover's storage model. The raw-value tables are indexed by each enumerator's
 * underlying value, so their order must follow the enumerations' declaration order. The model
 * starts from `initial()`, with one Initial step per step ID and no payload. `setStepState` then
 * updates steps as they progress, and `recalculateReclaimableBytes` totals their payloads into the
 * scan results.
 */
#include "popover/MenuPopoverStorageModel.h"

#include "design/DSColor.h"

#include <QCoreApplication>

#include <array>

namespace {

// `rawValue` indexes these arrays by the enumerator cast to `size_t`, and the parsers cast the
// index back, so reordering an array or an enumeration breaks both directions.
const std::array<const char*, 4> stepRawValues{"junkFiles", "largeAndOld", "duplicates", "trashBin"};
const std::array<const char*, 6> categoryRawValues{"applications", "downloads", "documents", "trashBin", "desktop", "other"};

} // namespace

QString rawValue(StorageStepID id)
{
    // There is no bounds check, so the id must be a declared enumerator.
    return QString::fromLatin1(stepRawValues[size_t(id)]);
}

std::optional<StorageStepID> storageStepIDFrom(const QString& raw)
{
    for (size_t index = 0; index < stepRawValues.size(); ++index) {
        if (raw == QLatin1String(stepRawValues[index]))
            return StorageStepID(index);
    }
    // Unknown or differently cased strings give none.
    return std::nullopt;
}

QString title(StorageStepID id)
{
    switch (id) {
    case StorageStepID::junkFiles:
        return QCoreApplication::translate("MenuPopover", "Junk Files");
    case StorageStepID::largeAndOld:
        return QCoreApplication::translate("MenuPopover", "Large & Old Files");
    case StorageStepID::duplicates:
        return QCoreApplication::translate("MenuPopover", "Files Duplicate");
    case StorageStepID::trashBin:
        return QCoreApplication::translate("MenuPopover", "Trash Bin");
    }
    // A value outside the enumeration gets an empty title.
    return {};
}

Routes::Cleanup::Route reviewRoute(StorageStepID id)
{
    using Routes::Cleanup::Detail;
    switch (id) {
    case StorageStepID::junkFiles:
        return Routes::Cleanup::Route::detailOf(Detail::junkFiles);
    case StorageStepID::largeAndOld:
        return Routes::Cleanup::Route::detailOf(Detail::largeAndOldFiles);
    case StorageStepID::duplicates:
        return Routes::Cleanup::Route::detailOf(Detail::duplicates);
    case StorageStepID::trashBin:
        // The trash step opens the junk-files trash detail rather than a detail of its own.
        return Routes::Cleanup::Route::detailOf(Detail::junkFilesTrash);
    }
    // A value outside the enumeration opens the cleanup home.
    return Routes::Cleanup::Route::home();
}

const std::vector<StorageStepID>& allStorageSteps()
{
    // Built once on first use; its order is the order of the steps in the initial model.
    static const std::vector<StorageStepID> steps{StorageStepID::junkFiles, StorageStepID::largeAndOld,
                                                  StorageStepID::duplicates, StorageStepID::trashBin};
    return steps;
}

QString rawValue(StorageCategoryType type)
{
    return QString::fromLatin1(categoryRawValues[size_t(type)]);
}

std::optional<StorageCategoryType> storageCategoryTypeFrom(const QString& raw)
{
    for (size_t index = 0; index < categoryRawValues.size(); ++index) {
        if (raw == QLatin1String(categoryRawValues[index]))
            return StorageCategoryType(index);
    }
    return std::nullopt;
}

QColor color(StorageCategoryType type)
{
    switch (type) {
    case StorageCategoryType::applications:
        return DSColor::fromHex(QStringLiteral("#00D9FF"));
    case StorageCategoryType::downloads:
        return DSColor::fromHex(QStringLiteral("#00CF68"));
    case StorageCategoryType::documents:
        return DSColor::fromHex(QStringLiteral("#1869FF"));
    case StorageCategoryType::trashBin:
        return DSColor::fromHex(QStringLiteral("#BE327F"));
    case StorageCategoryType::desktop:
        return DSColor::fromHex(QStringLiteral("#B969FF"));
    case StorageCategoryType::other:
        return DSColor::fromHex(QStringLiteral("#FFFFFF"));
    }
    // A value outside the enumeration gets the same colour as `other`.
    return DSColor::fromHex(QStringLiteral("#FFFFFF"));
}

const std::vector<StorageCategoryType>& allStorageCategories()
{
    static const std::vector<StorageCategoryType> categories{
        StorageCategoryType::applications, StorageCategoryType::downloads, StorageCategoryType::documents,
        StorageCategoryType::trashBin,     StorageCategoryType::desktop,   StorageCategoryType::other};
    return categories;
}

const MenuPopoverStorageModel& MenuPopoverStorageModel::initial()
{
    // Built once on first call and returned as a shared constant, so callers must copy it to
    // change anything.
    static const MenuPopoverStorageModel model = [] {
        MenuPopoverStorageModel value;
        for (const StorageStepID id : allStorageSteps())
            value.steps.push_back({id, StorageStepState::Initial, std::nullopt});
        return value;
    }();
    return model;
}

void MenuPopoverStorageModel::setStepState(StorageStepState::Value state, StorageStepID id,
                                           std::optional<StorageStepPayload> payload)
{
    // An id that is not in the list changes nothing; if an id appears twice, only its first step
    // is updated.
    for (StorageStepModel& step : steps) {
        if (step.id != id)
            continue;
        step.state = state;
        // An absent payload keeps the previous one, so a state change alone does not erase scanned
        // sizes.
        if (payload)
            step.payload = payload;
        return;
    }
}

void MenuPopoverStorageModel::recalculateReclaimableBytes()
{
    // Without scan results there is nowhere to write the total.
    if (!scanResults)
        return;
    int64_t total = 0;
    for (const StorageStepModel& step : steps) {
        // Steps without a payload count as zero, and the total replaces the previous figure rather
        // than adding to it.
        if (step.payload)
            total += step.payload->reclaimableBytes;
    }
    scanResults->reclaimableBytes = total;
}
