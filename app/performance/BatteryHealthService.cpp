#include "performance/BatteryHealthService.h"

BatteryHealthService::BatteryHealthService(platform::PowerSupplyBatteryReader reader)
    : m_reader(std::move(reader))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("BatteryHealthService")))
{
}

std::optional<BatteryReadings> BatteryHealthService::getBatteryInfo() const
{
    const auto values = m_reader.read();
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
