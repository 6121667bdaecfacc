/*
 * Scans smartctl's health output line by line and maps the first verdict or no-support message
 * onto the shared status words.
 */
#include "platform/SmartctlOutput.h"

#include "platform/SmartStatusWords.h"

#include <QList>

namespace platform {
namespace {

// The trimmed text after the label; callers pass only a line known to contain it.
QByteArray valueAfter(const QByteArray& line, const QByteArray& label)
{
    return line.mid(line.indexOf(label) + label.size()).trimmed();
}

} // namespace

std::optional<QString> parseSmartctlHealth(const QByteArray& output)
{
    // ATA and NVMe drives print "SMART overall-health self-assessment test
    // result: PASSED"; SCSI drives print "SMART Health Status: OK".
    static const QByteArray ataLabel = "self-assessment test result:";
    static const QByteArray scsiLabel = "SMART Health Status:";
    // The first matching line decides. For "SMART Health Status: OK" the verdict is "OK", giving
    // Verified; any other SCSI text, or an ATA verdict not starting with PASSED, gives Failing.
    // Trimming also drops a trailing carriage return.
    for (const QByteArray& line : output.split('\n')) {
        if (line.contains(ataLabel)) {
            const QByteArray verdict = valueAfter(line, ataLabel);
            return verdict.startsWith("PASSED") ? SmartStatusWords::verified() : SmartStatusWords::failing();
        }
        if (line.contains(scsiLabel)) {
            const QByteArray verdict = valueAfter(line, scsiLabel);
            return verdict == "OK" ? SmartStatusWords::verified() : SmartStatusWords::failing();
        }
        if (line.contains("SMART support is: Unavailable") || line.contains("Device does not support SMART")
            || line.contains("SMART support is: Disabled"))
            return SmartStatusWords::notSupported();
    }
    return std::nullopt;
}

} // namespace platform
