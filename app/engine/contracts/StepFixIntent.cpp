/*
 * Reads an intent's area and mode from its variant; step() falls back to security once the cleanup
 * and performance checks fail.
 */
#include "engine/contracts/StepFixIntent.h"

DashboardMainStep StepFixIntent::step() const
{
    if (asCleanup())
        return DashboardMainStep::cleanup;
    if (asPerformance())
        return DashboardMainStep::performance;
    return DashboardMainStep::security;
}

GrandScanFixMode StepFixIntent::mode() const
{
    return std::visit([](const auto& intent) { return intent.mode; }, m_intent);
}
