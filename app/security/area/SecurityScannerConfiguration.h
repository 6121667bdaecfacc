#pragma once

#include <QStringList>

// The folders the Security area scans, worked out anew at each use so that a
// change of home or download folder is seen at once.
struct SecurityScannerConfiguration {
    // The dashboard's scan: the user's download folder only.
    static QStringList downloadsOnlyPaths();
    // A scan from the Security page: the places where unwanted programs settle
    // on Linux (user and system service units, downloads, /opt, the user's
    // data folder), in this order.
    static QStringList fullScanPaths();
};
