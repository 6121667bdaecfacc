#pragma once

// Which area service and operation a service log entry is written for.
enum class ServiceArea {
    cleanupScan,
    cleanupFix,
    performanceScan,
    performanceFix,
    securityScan,
    securityFix,
};
