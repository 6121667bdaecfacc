#pragma once

#include "design/DSColor.h"
#include "engine/contracts/FileSystemServiceProviding.h"
#include "performance/DiskHealthProviding.h"
#include "shared/model/DiskSpace.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The dashboard's storage card: the start-up disk's free space in whole
// gigabytes and its used fraction, read from the file-system service each
// time the dashboard comes on screen, and the disk's health as its SMART
// self-assessment says, read by the disk-health service the Performance
// section uses; without a verdict the card says nothing of the health.
class MenuPopoverDiskCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the popover")

    // Free gigabytes ("…" without a reading).
    Q_PROPERTY(QString availableText READ availableText NOTIFY changed)
    // Used fraction 0…1 for the bar; 0 for a disk that reports no size.
    Q_PROPERTY(double usedFraction READ usedFraction NOTIFY changed)
    // "Healthy", "Warning" or "Critical"; empty without a verdict.
    Q_PROPERTY(QString healthText READ healthText NOTIFY changed)
    Q_PROPERTY(DSColor::Text healthColorRole READ healthColorRole NOTIFY changed)

public:
    struct HealthLook {
        QString text;
        DSColor::Text colorRole = DSColor::Text::Text80;
        bool operator==(const HealthLook&) const = default;
    };

    explicit MenuPopoverDiskCardViewModel(std::shared_ptr<const FileSystemServiceProviding> fileSystem,
                                          std::shared_ptr<const DiskHealthProviding> diskHealth = nullptr,
                                          QObject* parent = nullptr);

    Q_INVOKABLE void refresh();
    // The reading of the last refresh; none when it failed.
    const std::optional<DiskSpace>& diskSpace() const { return m_diskSpace; }
    QString availableText() const;
    double usedFraction() const { return usedFractionOf(m_diskSpace); }
    QString healthText() const { return m_health.text; }
    DSColor::Text healthColorRole() const { return m_health.colorRole; }

    // The health word of a SMART status text; none read, "Not Supported"
    // and any text without a verdict give no word.
    static HealthLook healthLookOf(const std::optional<QString>& smartStatus);

    // Decimal gigabytes, rounded to the nearest whole one.
    static int64_t wholeGigabytes(uint64_t bytes);
    static double usedFractionOf(const std::optional<DiskSpace>& disk);

Q_SIGNALS:
    void changed();

private:
    void readHealth();

    std::shared_ptr<const FileSystemServiceProviding> m_fileSystem;
    std::shared_ptr<const DiskHealthProviding> m_diskHealth;
    std::optional<DiskSpace> m_diskSpace;
    HealthLook m_health;
};
