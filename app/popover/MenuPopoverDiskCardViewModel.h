#pragma once

#include "engine/contracts/FileSystemServiceProviding.h"
#include "shared/model/DiskSpace.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The dashboard's storage card: the start-up disk's free space in whole
// gigabytes and its used fraction, read from the file-system service each
// time the dashboard comes on screen.
class MenuPopoverDiskCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the popover")

    // Free gigabytes ("…" without a reading).
    Q_PROPERTY(QString availableText READ availableText NOTIFY changed)
    // Used fraction 0…1 for the bar; 0 for a disk that reports no size.
    Q_PROPERTY(double usedFraction READ usedFraction NOTIFY changed)

public:
    explicit MenuPopoverDiskCardViewModel(std::shared_ptr<const FileSystemServiceProviding> fileSystem,
                                          QObject* parent = nullptr);

    Q_INVOKABLE void refresh();
    // The reading of the last refresh; none when it failed.
    const std::optional<DiskSpace>& diskSpace() const { return m_diskSpace; }
    QString availableText() const;
    double usedFraction() const { return usedFractionOf(m_diskSpace); }

    // Decimal gigabytes, rounded to the nearest whole one.
    static int64_t wholeGigabytes(uint64_t bytes);
    static double usedFractionOf(const std::optional<DiskSpace>& disk);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<const FileSystemServiceProviding> m_fileSystem;
    std::optional<DiskSpace> m_diskSpace;
};
