/*
 * Turns a UDisks2 drive's D-Bus properties into a SMART status word. The NVMe controller interface
 * is checked before the ATA one, so a drive offering both is judged by its NVMe warnings.
 */
#include "platform/UDisksDriveHealth.h"

#include "platform/SmartStatusWords.h"

#include <QStringList>

namespace platform {
namespace {

const QString kAtaInterface = QStringLiteral("org.freedesktop.UDisks2.Drive.Ata");
const QString kNVMeInterface = QStringLiteral("org.freedesktop.UDisks2.NVMe.Controller");

std::optional<QString> ataHealth(const QVariantMap& ata)
{
    // Support and enablement are checked before freshness, so a drive without SMART gets a word at
    // once rather than none.
    if (!ata.value(QStringLiteral("SmartSupported")).toBool() || !ata.value(QStringLiteral("SmartEnabled")).toBool())
        return SmartStatusWords::notSupported();
    // toULongLong also gives 0 when the property is absent, so a missing timestamp counts as not
    // yet read.
    if (ata.value(QStringLiteral("SmartUpdated")).toULongLong() == 0)
        return std::nullopt;
    return ata.value(QStringLiteral("SmartFailing")).toBool() ? SmartStatusWords::failing()
                                                             : SmartStatusWords::verified();
}

std::optional<QString> nvmeHealth(const QVariantMap& controller)
{
    if (controller.value(QStringLiteral("SmartUpdated")).toULongLong() == 0)
        return std::nullopt;
    const QStringList warnings = controller.value(QStringLiteral("SmartCriticalWarning")).toStringList();
    // Any critical warning entry, whatever its text, makes the drive failing.
    return warnings.isEmpty() ? SmartStatusWords::verified() : SmartStatusWords::failing();
}

} // namespace

std::optional<QString> udisksDriveHealth(const UDisksInterfaces& drive)
{
    if (drive.contains(kNVMeInterface))
        return nvmeHealth(drive.value(kNVMeInterface));
    if (drive.contains(kAtaInterface))
        return ataHealth(drive.value(kAtaInterface));
    return SmartStatusWords::notSupported();
}

} // namespace platform
