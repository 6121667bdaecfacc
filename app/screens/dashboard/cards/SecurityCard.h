#pragma once

#include "CardFront.h"

#include "shared/model/StepResult.h"
#include "shared/model/Threat.h"

#include <optional>

namespace dashboardcards {

// The threat counts a security card reads from the security service's lists.
struct ThreatCounts {
    // Threats found by the scan still in state `new`.
    int newThreats = 0;
    // Quarantine entries in state `quarantined`.
    int quarantined = 0;

    static ThreatCounts of(const ThreatsUIModel& allThreats, const QuarantineUIModel& quarantine);
    bool operator==(const ThreatCounts&) const = default;
};

// The security card's verdict.
struct SecurityCardStatus {
    enum class Kind { quarantineNeeded, safe, clean, failed };
    Kind kind = Kind::clean;
    // With quarantineNeeded: the new-threat count.
    int newThreatCount = 0;

    bool operator==(const SecurityCardStatus&) const = default;
};

// What the front is drawn from, computed anew on every read so that it
// follows the threat lists without the card being rebuilt.
struct SecuritySummary {
    bool hasSecurityData = false;
    SecurityCardStatus status;
    ThreatCounts counts;

    // Without the security service's lists (another service type) both counts are 0.
    static SecuritySummary make(const std::optional<StepResult>& result, const ThreatCounts& counts);
};

// Whether a security result reads as a failed scan: its step failed, or it
// could not read some of what it was to scan and found no new threats to act
// on first (what it could not read may hold any).
bool readsAsFailedScan(const std::optional<StepResult>& result, int newThreats);

namespace securitycard {
QString title();
std::optional<CardFront> front(const SecuritySummary& summary);
} // namespace securitycard

} // namespace dashboardcards
