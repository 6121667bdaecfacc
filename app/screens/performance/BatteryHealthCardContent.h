#pragma once

#include "screens/performance/BatteryHealthDetailsViewModel.h"

#include <QString>

#include <optional>

// What the battery card shows, worked out from the three readings: the
// front's icon and status line, the back's readings in their colours, the
// status word and the details of the worst reading.
struct BatteryHealthCardContent {
    using Status = BatteryHealthDetailsViewModel::Status;
    using Metric = BatteryHealthDetailsViewModel::Metric;

    QString batteryHealthIconName;
    QString batteryHealthStatusText;
    DSColor::Text batteryHealthStatusTextColor = DSColor::Text::Subheader;
    std::optional<QString> maxCapacityText;
    std::optional<QString> cycleCountText;
    std::optional<QString> temperatureText;
    std::optional<DSColor::Text> maxCapacityTextColor;
    std::optional<DSColor::Text> cycleCountTextColor;
    std::optional<DSColor::Text> temperatureTextColor;
    Status status = Status::NotAvailable;
    std::optional<QString> headerIconName;
    // The worst reading and its status, for the details popover; none on the placeholder.
    std::optional<std::pair<Metric, Status>> details;

    // The card of the three readings.
    static BatteryHealthCardContent fromReadings(const BatteryHealthDetailsViewModel::Input& input);
    // The card before a scan.
    static BatteryHealthCardContent placeholder();
    // The card after a scan that found no battery: "Not Available", as the
    // dashboard's battery row and the disk card say, not the "..." of a scan
    // still to come.
    static BatteryHealthCardContent withoutBattery();

    // The card turns over only when all three readings are known.
    bool hasBack() const { return maxCapacityText && cycleCountText && temperatureText; }
    // "Critical", "Warning", "Good" or "Not Available".
    QString statusWord() const;
    // The details popover's message: the worst reading's headline.
    QString detailsMessage() const;
    // The details popover's title with its highlight colour.
    QString detailsTitle(const QColor& highlight) const;

    static QString iconName(Status status);
    static DSColor::Text statusColorRole(Status status);
    // A reading's own colour: its status's role, text80 when it is missing.
    static DSColor::Text valueColorRole(Status status);
    // The back's header icon (see the choice made in the .cpp).
    static QString headerIconNameFor(Status status);

    bool operator==(const BatteryHealthCardContent&) const = default;
};
