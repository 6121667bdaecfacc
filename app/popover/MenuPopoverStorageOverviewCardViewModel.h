#pragma once

#include "popover/MenuPopoverStorageModel.h"
#include "shared/model/DiskSpace.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

// The storage page's upper card, worked out once from the disk's figures and
// the last scan's results; a change makes a new one.
class MenuPopoverStorageOverviewCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the storage page")

    // "Used 120 GB of 256 GB available" in its parts.
    Q_PROPERTY(QString usageText READ usageText CONSTANT)
    Q_PROPERTY(QString availableSpace READ availableSpace CONSTANT)
    Q_PROPERTY(QString usedSpace READ usedSpace CONSTANT)
    Q_PROPERTY(QString totalSpace READ totalSpace CONSTANT)
    // "dd/MM/yyyy" of the results; empty before the first scan.
    Q_PROPERTY(QString lastScanDate READ lastScanDate CONSTANT)
    Q_PROPERTY(bool hasResults READ hasResults CONSTANT)
    // Used fraction of the disk before a scan, clamped to 0…1.
    Q_PROPERTY(double progress READ progress CONSTANT)
    // [{name, size, color}] in the two columns' order: applications, desktop,
    // trash bin, then documents, downloads, other.
    Q_PROPERTY(QVariantList leftCategories READ leftCategories CONSTANT)
    Q_PROPERTY(QVariantList rightCategories READ rightCategories CONSTANT)
    // [{fraction, color}] of the segmented bar, largest first.
    Q_PROPERTY(QVariantList segments READ segments CONSTANT)

public:
    struct CategoryDisplay {
        StorageCategoryType type;
        QString name;
        QString size;
        QColor color;
    };
    struct Segment {
        StorageCategoryType type;
        double fraction = 0; // of the whole bar
    };

    MenuPopoverStorageOverviewCardViewModel(std::optional<DiskSpace> diskSpace,
                                            std::optional<StorageScanResults> scanResults, QObject* parent = nullptr);

    QString usageText() const;
    const QString& availableSpace() const { return m_availableSpace; }
    const QString& usedSpace() const { return m_usedSpace; }
    const QString& totalSpace() const { return m_totalSpace; }
    const QString& lastScanDate() const { return m_lastScanDate; }
    bool hasResults() const { return m_scanResults.has_value(); }
    double progress() const;
    double rawProgress() const { return m_progress; }
    const std::vector<CategoryDisplay>& categories() const { return m_categories; }
    QVariantList leftCategories() const;
    QVariantList rightCategories() const;
    QVariantList segments() const;

    // Every category of the results, largest first (a stable sort), each
    // with its share of their sum (a sum below 1 counts as 1).
    static std::vector<Segment> segmentsOf(const StorageScanResults& results);

private:
    QVariantList categoryList(std::initializer_list<StorageCategoryType> order) const;

    std::optional<StorageScanResults> m_scanResults;
    QString m_availableSpace;
    QString m_usedSpace;
    QString m_totalSpace;
    QString m_lastScanDate;
    double m_progress = 0;
    std::vector<CategoryDisplay> m_categories;
};
