/*
 * Implements the progress rules both engines share: picking a run's areas, combining per-area
 * values into one rounded overall value, formatting the log lines and filtering a service's
 * progress stream. A new area value takes one path through reportAreaProgress. It logs the value,
 * stores it in the caller-owned map keyed by operation and area, and forwards it to the
 * coordinator when there is one. It then recomputes and reports the combined value through
 * reportOverallProgress. Only reportAreaProgress writes to the map.
 */
#include "engine/EngineProgress.h"

#include "engine/contracts/EngineCoordinator.h"
#include "engine/logging/DashboardLogger.h"
#include "shared/model/ClampedProgress.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace engineprogress {

std::vector<DashboardMainStep> areasOfRun(const std::optional<std::vector<DashboardMainStep>>& requested)
{
    // A list that is present but empty falls back to the default trio, just as nullopt does.
    // Repeated areas in a requested list are returned unchanged.
    if (requested && !requested->empty())
        return *requested;
    return {DashboardMainStep::cleanup, DashboardMainStep::performance, DashboardMainStep::security};
}

std::optional<double> overall(const std::vector<DashboardMainStep>& areas, DashboardOperationType operation,
                              const StepProgressMap& progress)
{
    if (areas.empty())
        return std::nullopt;
    // Every area weighs the same, so an area with no stored value pulls the mean down as 0.
    // Example: cleanup 1.0, performance 0.5 and security 0.5 with weight 1/3 give about 0.6667.
    const double weight = 1.0 / static_cast<double>(areas.size());
    double total = 0.0;
    for (DashboardMainStep area : areas) {
        const auto found = progress.find(DashboardStepId{operation, area});
        total += (found == progress.end() ? 0.0 : found->second) * weight;
    }
    // Scales, rounds and scales back. 0.6667 × 100 = 66.67, which rounds to 67 and gives 0.67.
    return std::round(total * 100.0) / 100.0;
}

int wholePercent(double value)
{
    // Truncates rather than rounds, so 0.999 shows as 99%. Negative values truncate toward zero.
    return static_cast<int>(value * 100.0);
}

QString overallLine(const QString& engineName, double overall, const std::vector<DashboardMainStep>& areas,
                    DashboardOperationType operation, const StepProgressMap& progress)
{
    QStringList parts;
    for (DashboardMainStep area : areas) {
        const auto found = progress.find(DashboardStepId{operation, area});
        // An area with no stored value is shown as 0% rather than left out, matching how overall
        // counts it.
        const double value = found == progress.end() ? 0.0 : found->second;
        parts << QString::fromUtf8(rawValue(area)) + QLatin1Char('=') + QString::number(wholePercent(value))
                     + QLatin1Char('%');
    }
    return QStringLiteral("🔄 [") + engineName + QStringLiteral("] Overall: ") + QString::number(wholePercent(overall))
        + QStringLiteral("% | ") + parts.join(QStringLiteral(", "));
}

QString updateLine(const QString& engineName, DashboardMainStep area, double value)
{
    return QStringLiteral("📊 [") + engineName + QStringLiteral("] ") + QString::fromUtf8(rawValue(area))
        + QStringLiteral(" progress update: ") + QString::number(wholePercent(value)) + QLatin1Char('%');
}

QString areaList(const std::vector<DashboardMainStep>& areas)
{
    QStringList names;
    for (DashboardMainStep area : areas)
        names << QString::fromUtf8(rawValue(area));
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

Subscription subscribeToAreaProgress(const Publisher<double>& publisher, std::function<void(double)> handler)
{
    // The last value and the handler are heap-shared, so every copy of the lambda the publisher
    // keeps sees the same last value.
    auto previous = std::make_shared<double>(0.0);
    auto deliver = std::make_shared<std::function<void(double)>>(std::move(handler));
    // The lambda only sees values published after subscribing. The value held now is skipped, and
    // the handler is called once with 0 before this function returns.
    Subscription subscription = publisher.subscribe(
        [previous, deliver](double raw) {
            const double value = clampedProgress(raw);
            // The last value starts at 0, so a first published value that clamps to 0 is
            // swallowed, since 0 has already been reported.
            if (value == *previous)
                return;
            *previous = value;
            (*deliver)(value);
        },
        PublishedStart::WithLaterValuesOnly);
    (*deliver)(0.0);
    return subscription;
}

void reportAreaProgress(const QString& engineName, DashboardOperationType operation, DashboardMainStep area,
                        double value, const std::vector<DashboardMainStep>& areas, StepProgressMap& progress,
                        EngineCoordinator* coordinator)
{
    DashboardLogger::engine().info(updateLine(engineName, area, value));
    const DashboardStepId step{operation, area};
    // The value is stored before the overall value is computed, so the combined value includes
    // this update. operator[] inserts the key on an area's first report.
    progress[step] = value;
    if (coordinator)
        coordinator->updateStepProgress(step, value);
    // Every area update is followed by an overall report, so each per-area log line is followed by
    // an overall line.
    reportOverallProgress(engineName, operation, areas, progress, coordinator);
}

void reportOverallProgress(const QString& engineName, DashboardOperationType operation,
                           const std::vector<DashboardMainStep>& areas, const StepProgressMap& progress,
                           EngineCoordinator* coordinator)
{
    const auto combined = overall(areas, operation, progress);
    // An empty area list yields no overall value, so nothing is logged or sent.
    if (!combined)
        return;
    DashboardLogger::engine().info(overallLine(engineName, *combined, areas, operation, progress));
    if (coordinator)
        coordinator->updateOverallProgress(*combined);
}

} // namespace engineprogress
