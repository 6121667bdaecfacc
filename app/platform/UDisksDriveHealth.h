#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace platform {

// The D-Bus interfaces of one UDisks2 drive object and their properties.
using UDisksInterfaces = QMap<QString, QVariantMap>;

// The status word for a UDisks2 drive: ATA drives report SmartFailing,
// NVMe controllers a list of critical warnings; a drive with neither
// interface has no SMART. None when UDisks has not read the drive's data
// yet, so another source should be asked.
std::optional<QString> udisksDriveHealth(const UDisksInterfaces& drive);

} // namespace platform
