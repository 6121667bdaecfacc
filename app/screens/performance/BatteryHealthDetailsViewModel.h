#pragma once

#include "design/DSColor.h"
#include "design/DashboardComponentStatus.h"
#include "shared/model/BatteryMetric.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// Judges the battery from its three readings by BatteryHealthBands (the rules
// the dashboard's card judges by too): a status for each, the overall status
// and the worst reading, with the texts and the highlight colour the
// screens show for a reading in a status. No state; every operation is a pure
// function and may run on any thread.
class BatteryHealthDetailsViewModel {
public:
    using Status = DashboardComponentStatus::Value;

    // A missing value: the reading is not available.
    struct Input {
        std::optional<std::int64_t> capacityPercent;
        std::optional<std::int64_t> cycleCount;
        std::optional<std::int64_t> temperatureCelsius;
        bool operator==(const Input&) const = default;
    };

    struct Evaluation {
        Status capacity = Status::NotAvailable;
        Status cycleCount = Status::NotAvailable;
        Status temperature = Status::NotAvailable;
        Status overall = Status::NotAvailable;
        bool operator==(const Evaluation&) const = default;
    };

    using Metric = BatteryMetric;

    // One piece of a description; a highlighted piece is drawn bold in the
    // highlight colour.
    struct TextPiece {
        QString text;
        bool highlighted = false;
        bool operator==(const TextPiece&) const = default;
    };

    // critical 3, warning 2, good 1, notAvailable 0.
    static const std::map<Status, int>& severityRank();

    static Status capacityStatus(std::optional<std::int64_t> percent);
    static Status cycleCountStatus(std::optional<std::int64_t> cycles);
    static Status temperatureStatus(std::optional<std::int64_t> celsius);

    static Evaluation evaluate(const Input& input);
    // The worst reading and its status; a tie keeps the earlier reading
    // (capacity, cycle count, temperature).
    static std::pair<Metric, Status> worstMetric(const Input& input);
    // The more severe of the two; the first on a tie.
    static Status worse(Status first, Status second);

    // critical → critical, warning → warning, good → positive, notAvailable → warning.
    static DSColor::Text colorRole(Status status);
    static QColor color(Status status, DSColor::ColorScheme scheme);

    static QString capacityHeadline(Status status);
    static QString cycleCountHeadline(Status status);
    static QString temperatureHeadline(Status status);
    static QString headline(Metric metric, Status status);

    static std::vector<TextPiece> capacityDescription(Status status);
    static std::vector<TextPiece> cycleCountDescription(Status status);
    static std::vector<TextPiece> temperatureDescription(Status status);
    static std::vector<TextPiece> description(Metric metric, Status status);
    // The pieces as Qt styled text: every piece is escaped as plain text (the
    // pieces hold "<" and ">"), the highlighted ones set bold in `highlight`.
    static QString styledText(const std::vector<TextPiece>& pieces, const QColor& highlight);
};
