/*
 * Wraps a platform::BatteryReader, using a SysfsBatteryReader when handed none, and copies its
 * values field for field into BatteryReadings.
 */
#include "performance/BatteryHealthService.h"

#include "platform/SysfsBatteryReader.h"

BatteryHealthService::BatteryHealthService(std::shared_ptr<const platform::BatteryReader> reader)
    : m_reader(reader ? std::move(reader) : std::make_shared<platform::SysfsBatteryReader>())
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("BatteryHealthService")))
{
}

std::optional<BatteryReadings> BatteryHealthService::getBatteryInfo() const
{
    const auto values = m_reader->readBatteryValues();
    // When the reader yields no values, the service yields no readings, never a partly filled
    // record.
    if (!values)
        return std::nullopt;
    return BatteryReadings{
        .cycleCount = values->cycleCount,
        .designCycleCount = values->designCycleCount,
        .rawMaxCapacity = values->rawMaxCapacity,
        .designCapacity = values->designCapacity,
        .currentCapacity = values->currentCapacity,
        .isCharging = values->isCharging,
        .temperature = values->temperature,
    };
}
