#pragma once

#include "shared/model/Date.h"

#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AnalyticsEventSending;
class MalwareScanning;

// What the Security section reads of the application's context: the one
// analytics sender and the one malware scanner, with the scanner's facts the
// pages show. The section builds its own SecurityService over the scanner.
struct SecurityContext {
    // Where click and error events go; none sends none.
    std::shared_ptr<AnalyticsEventSending> analyticsManager;
    std::shared_ptr<MalwareScanning> malwareScannerService;
    // The date of the last installed definitions update.
    std::function<std::optional<Date>()> lastDefinitionsUpdate;
    // The scanner's library report and its file descriptions. Both only read
    // files and the scanner's flags, so they may run on a worker thread.
    std::function<QVariantMap()> libraryDiagnostics;
    std::function<QVariantMap()> codeSigningDiagnostics;
};
