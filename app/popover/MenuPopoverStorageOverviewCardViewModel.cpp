/*
 * Builds the storage page's overview card once, in the constructor. Disk figures become used,
 * total and free texts and a used fraction, and each category in allStorageCategories gets a name,
 * size text and color. The getters read these stored values: leftCategories and rightCategories
 * pick entries in fixed column orders through categoryList. segments works out the bar shares
 * again from the kept results on each read.
 */
#include "popover/MenuPopoverStorageOverviewCardViewModel.h"
#include "popover/MenuPopoverText.h"

#include "shared/formatting/Formatting.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <algorithm>

namespace {

// The trailing empty return covers a value outside the enum, which a switch without default lets
// through.
QString categoryName(StorageCategoryType type)
{
    switch (type) {
    case StorageCategoryType::applications:
        return popoverText("Applications");
    case StorageCategoryType::downloads:
        return popoverText("Downloads");
    case StorageCategoryType::documents:
        return popoverText("Documents");
    case StorageCategoryType::trashBin:
        return popoverText("Trash Bin");
    case StorageCategoryType::desktop:
        return popoverText("Desktop");
    case StorageCategoryType::other:
        return popoverText("Other");
    }
    return {};
}

// Stands for every unknown size: all three disk texts without disk figures, and each category
// without results.
const QString placeholder = QStringLiteral("... GB");

} // namespace

MenuPopoverStorageOverviewCardViewModel::MenuPopoverStorageOverviewCardViewModel(
    std::optional<DiskSpace> diskSpace, std::optional<StorageScanResults> scanResults, QObject* parent)
    : QObject(parent)
    , m_scanResults(std::move(scanResults))
{
    // The date comes only from the results, so it stays empty without them.
    if (m_scanResults)
        m_lastScanDate = m_scanResults->scanDate.toString(QStringLiteral("dd/MM/yyyy"));
    if (diskSpace) {
        m_usedSpace = formatUnsignedByteCount(diskSpace->used, ByteCountStyle::file);
        m_totalSpace = formatUnsignedByteCount(diskSpace->total, ByteCountStyle::file);
        // Free space is the disk's own figure, not total minus used.
        m_availableSpace = formatUnsignedByteCount(diskSpace->free, ByteCountStyle::file);
        // A disk that reports no size has nothing to fill.
        m_progress = diskSpace->total == 0 ? 0.0 : double(diskSpace->used) / double(diskSpace->total);
    } else {
        m_usedSpace = m_totalSpace = m_availableSpace = placeholder;
    }
    // A category missing from the results, or with zero or negative bytes, reads "0 GB". The
    // placeholder stays only when there are no results at all.
    for (const StorageCategoryType type : allStorageCategories()) {
        QString size = placeholder;
        if (m_scanResults) {
            const auto found = m_scanResults->categories.find(type);
            size = found != m_scanResults->categories.end() && found->second > 0
                ? formatByteCount(found->second, ByteCountStyle::file)
                : QStringLiteral("0 ") + QCoreApplication::translate("MenuPopover", "GB", "Unit: gigabytes");
        }
        m_categories.push_back({type, categoryName(type), size, color(type)});
    }
}

// Each word is translated alone and joined with single spaces: used "120 GB" and total "256 GB"
// give "Used 120 GB of 256 GB available".
QString MenuPopoverStorageOverviewCardViewModel::usageText() const
{
    return popoverText("Used") + QLatin1Char(' ') + m_usedSpace + QLatin1Char(' ') + popoverText("of") + QLatin1Char(' ') + m_totalSpace
        + QLatin1Char(' ') + popoverText("available");
}

// The stored fraction can pass 1 when used exceeds total. rawProgress returns it as is, and only
// here is it clamped.
double MenuPopoverStorageOverviewCardViewModel::progress() const
{
    return std::clamp(m_progress, 0.0, 1.0);
}

// The output follows the requested order, not the stored one. A type that is not stored is
// skipped.
QVariantList MenuPopoverStorageOverviewCardViewModel::categoryList(std::initializer_list<StorageCategoryType> order) const
{
    QVariantList list;
    for (const StorageCategoryType type : order) {
        for (const CategoryDisplay& category : m_categories) {
            if (category.type == type)
                list.append(QVariantMap{{QStringLiteral("name"), category.name},
                                        {QStringLiteral("size"), category.size},
                                        {QStringLiteral("color"), category.color}});
        }
    }
    return list;
}

QVariantList MenuPopoverStorageOverviewCardViewModel::leftCategories() const
{
    return categoryList({StorageCategoryType::applications, StorageCategoryType::desktop, StorageCategoryType::trashBin});
}

QVariantList MenuPopoverStorageOverviewCardViewModel::rightCategories() const
{
    return categoryList({StorageCategoryType::documents, StorageCategoryType::downloads, StorageCategoryType::other});
}

std::vector<MenuPopoverStorageOverviewCardViewModel::Segment>
MenuPopoverStorageOverviewCardViewModel::segmentsOf(const StorageScanResults& results)
{
    // Copied from the map, so entries start in the enum's order, which the stable sort keeps among
    // equal sizes.
    std::vector<std::pair<StorageCategoryType, int64_t>> entries(results.categories.begin(), results.categories.end());
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    int64_t total = 0;
    // Negative counts add nothing to the sum and get a zero share: 30, 10 and −5 give fractions
    // 0.75, 0.25 and 0.
    for (const auto& entry : entries)
        total += std::max<int64_t>(0, entry.second);
    // A zero sum is divided as 1, so all-empty results give zero fractions rather than a division
    // by zero.
    const double whole = double(std::max<int64_t>(1, total));
    std::vector<Segment> segments;
    for (const auto& [type, bytes] : entries)
        segments.push_back({type, double(std::max<int64_t>(0, bytes)) / whole});
    return segments;
}

QVariantList MenuPopoverStorageOverviewCardViewModel::segments() const
{
    QVariantList list;
    // Without results there are no segments at all.
    if (!m_scanResults)
        return list;
    for (const Segment& segment : segmentsOf(*m_scanResults))
        list.append(QVariantMap{{QStringLiteral("fraction"), segment.fraction},
                                {QStringLiteral("color"), color(segment.type)}});
    return list;
}
