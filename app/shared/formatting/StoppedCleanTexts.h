#pragma once

#include <QString>

#include <string>

// What a page says after a clean that stopped before doing all it was asked
// (CleanupScanData::stoppedBecause): that it stopped, why, and that what it
// could not clean is still listed. The dashboard's results page and the
// Cleanup page say it alike.
struct StoppedCleanTexts {
    QString title;
    QString subtitle;

    static StoppedCleanTexts because(const std::string& reason);
};
