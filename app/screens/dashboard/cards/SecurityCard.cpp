/*
 * Turns a security step's result and the threat lists into the security card's verdict, and then
 * into the card's front. ThreatCounts::of counts the new threats and the quarantined entries.
 * SecuritySummary::make tests readsAsFailedScan first, then picks one status from those counts.
 * securitycard::front maps that status to text, colour, icon and figure, and a summary without
 * security data gets no front at all.
 */
#include "SecurityCard.h"

#include <algorithm>

namespace dashboardcards {

ThreatCounts ThreatCounts::of(const ThreatsUIModel& allThreats, const QuarantineUIModel& quarantine)
{
    // Counts the entries of one list that are in the given state, narrowed to int; e.g. three
    // threats of which two are new give 2 for new_.
    const auto inState = [](const std::vector<Threat>& threats, ThreatState state) {
        return int(std::count_if(threats.begin(), threats.end(), [state](const Threat& t) { return t.state == state; }));
    };
    // New threats are counted only in the scan's list and quarantined ones only in the quarantine
    // list.
    return {inState(allThreats.threats, ThreatState::new_), inState(quarantine.threats, ThreatState::quarantined)};
}

SecuritySummary SecuritySummary::make(const std::optional<StepResult>& result, const ThreatCounts& counts)
{
    SecuritySummary summary;
    // True only when there is a result and its data yields a security section; any other service
    // type leaves it false, and front then returns nullopt.
    summary.hasSecurityData = result && result->data.security();
    summary.counts = counts;
    using Kind = SecurityCardStatus::Kind;
    // The order decides the verdict: a failed reading wins over any counts, then new threats, then
    // quarantined ones. E.g. 2 new and 5 quarantined give quarantineNeeded with 2, 0 new and 5
    // quarantined give safe, and 0 and 0 give clean.
    if (readsAsFailedScan(result, counts.newThreats))
        summary.status = {Kind::failed, 0};
    else if (counts.newThreats > 0)
        summary.status = {Kind::quarantineNeeded, counts.newThreats};
    else if (counts.quarantined != 0)
        summary.status = {Kind::safe, 0};
    else
        summary.status = {Kind::clean, 0};
    return summary;
}

bool readsAsFailedScan(const std::optional<StepResult>& result, int newThreats)
{
    // A missing result is never read as a failure.
    if (!result)
        return false;
    if (result->state == StepState::failed)
        return true;
    const SecurityScanData* security = result->data.security();
    // A partial read counts as failed only while no new threats are found; with 1 or more the card
    // asks for quarantine instead. A result with no security section reads as not failed here.
    return security && !security->readEverything() && newThreats <= 0;
}

namespace securitycard {

QString title()
{
    return cardText("Security");
}

std::optional<CardFront> front(const SecuritySummary& summary)
{
    // Returning nullopt hides the front when the result held no security section.
    if (!summary.hasSecurityData)
        return std::nullopt;
    using Kind = SecurityCardStatus::Kind;
    CardFront face;
    face.title = title();
    switch (summary.status.kind) {
    case Kind::quarantineNeeded:
        face.statusText = cardText("Quarantine Needed");
        face.statusColor = DSColor::Text::Critical;
        face.iconName = QStringLiteral("security_critical");
        face.statValue = QString::number(summary.status.newThreatCount);
        // Uses the singular only for exactly one threat; a count of 0 cannot reach this case,
        // because quarantineNeeded is chosen only for a positive count.
        face.description = cardText(summary.status.newThreatCount == 1 ? "Threat Found" : "Threats Found");
        face.highlightedWord = QString();
        face.highlightedColor = DSColor::Text::Critical;
        break;
    case Kind::safe:
        face.statusText = cardText("Safe");
        face.statusColor = DSColor::Text::Warning;
        face.iconName = QStringLiteral("security_warning");
        face.statValue = QString::number(summary.counts.quarantined);
        face.description = cardText("Quarantined");
        face.highlightedWord = QString();
        face.highlightedColor = DSColor::Text::Warning;
        break;
    case Kind::clean:
        face.statusText = cardText("Clean");
        face.statusColor = DSColor::Text::Positive;
        face.iconName = QStringLiteral("security_healthy");
        face.statValue = QStringLiteral("0");
        face.description = cardText("No Threats");
        face.highlightedWord = QString();
        face.highlightedColor = DSColor::Text::Positive;
        break;
    case Kind::failed:
        face.statusText = cardText("Security Scan Failed");
        face.statusColor = DSColor::Text::Critical;
        face.iconName = QStringLiteral("security_critical");
        // The failed front shows no figure and no description.
        face.statValue = QString();
        face.description = QString();
        break;
    }
    return face;
}

} // namespace securitycard

} // namespace dashboardcards
