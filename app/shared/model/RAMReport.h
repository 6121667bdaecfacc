#pragma once

#include "shared/model/Date.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <cstdint>
#include <optional>

// Memory figures, bytes. The three purge figures are left out of the JSON when absent.
struct RAMReport {
    std::uint64_t free = 0;
    std::uint64_t active = 0;
    std::uint64_t inactive = 0;
    std::uint64_t wired = 0;
    std::uint64_t compressed = 0;
    std::uint64_t total = 0;
    std::uint64_t used = 0;
    std::uint64_t swapUsed = 0;
    // The memory monitor's pressure figure.
    double pressure = 0.0;
    std::uint64_t reclaimable = 0;
    // Memory freed by the last purge.
    std::optional<std::uint64_t> freed;
    std::optional<Date> lastPurgeDate;
    // Set by the performance fix: whether it skipped the purge.
    std::optional<bool> wasSkipped;

    // Every figure 0, no purge figures.
    static const RAMReport& empty();

    // How long ago the last purge was, in words ("5 minutes ago"); nothing without a purge date.
    std::optional<QString> lastPurgeRelativeText(Date now = Date::now()) const;

    bool operator==(const RAMReport&) const = default;
};

// "5 minutes ago", "in 2 hours": the largest whole unit of the interval from
// `now` to `date` (seconds up to years), singular and plural forms, translated.
QString relativeTimeText(Date date, Date now);

void to_json(nlohmann::json& json, const RAMReport& report);
void from_json(const nlohmann::json& json, RAMReport& report);
