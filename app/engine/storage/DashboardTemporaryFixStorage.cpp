/*
 * Keeps at most one fix payload per area in an in-memory map, hands out copies on request, and
 * logs each save and clear. No operation awaits anything, so each change has happened by the time
 * its task completes.
 */
#include "engine/storage/DashboardTemporaryFixStorage.h"

#include "engine/logging/DashboardLogger.h"

DashboardTemporaryFixStorage::DashboardTemporaryFixStorage(AppLogger logger)
    : m_logger(std::move(logger))
{
}

DashboardTemporaryFixStorage::DashboardTemporaryFixStorage()
    : DashboardTemporaryFixStorage(DashboardLogger::temporaryFixStorage())
{
}

QCoro::Task<void> DashboardTemporaryFixStorage::save(FixPayloadDraft payload, DashboardMainStep step)
{
    // insert_or_assign replaces a payload already stored for the same area instead of keeping
    // both.
    m_payloads.insert_or_assign(step, std::move(payload));
    m_logger.info(QStringLiteral("📦 Saved fix payload for ") + QString::fromUtf8(rawValue(step)));
    co_return;
}

QCoro::Task<std::optional<FixPayloadDraft>> DashboardTemporaryFixStorage::payload(DashboardMainStep step)
{
    const auto found = m_payloads.find(step);
    if (found == m_payloads.end())
        co_return std::nullopt;
    // A copy: QCoro moves from a co_returned lvalue, which would empty the store.
    co_return std::optional<FixPayloadDraft>(found->second);
}

QCoro::Task<void> DashboardTemporaryFixStorage::clearAll()
{
    m_payloads.clear();
    // The log line is written even when the map was already empty.
    m_logger.info(QStringLiteral("🗑 Cleared all fix payloads"));
    co_return;
}
