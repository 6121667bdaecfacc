#pragma once

#include "cleanup/CleanupService.h"
#include "engine/contracts/DashboardCleanupServiceType.h"

#include <memory>
#include <optional>
#include <utility>

// The Cleanup area service as the scan and fix engines see it: every call goes
// straight to a CleanupService, whose outcomes are pairs and whose fix scope is
// a plain set (absent: no sub-step, as for the engines' contract).
class CleanupAreaService final : public DashboardCleanupServiceType {
public:
    explicit CleanupAreaService(std::shared_ptr<CleanupService> service)
        : m_service(std::move(service))
    {
    }

    QCoro::Task<Outcome> scan() override
    {
        const std::shared_ptr<CleanupService> service = m_service;
        auto scanning = service->scan();
        co_return outcomeOf(co_await scanning);
    }

    QCoro::Task<Outcome> fix(CleanupFixPayload payload, GrandScanFixMode mode) override
    {
        const std::shared_ptr<CleanupService> service = m_service;
        auto fixing = service->fix(std::move(payload), mode);
        co_return outcomeOf(co_await fixing);
    }

    QCoro::Task<Outcome> fix(CleanupFixPayload payload, GrandScanFixMode mode, std::optional<CleanupFixScope> scope,
                             std::optional<CleanupDeletionSelection> selection) override
    {
        const std::shared_ptr<CleanupService> service = m_service;
        CleanupService::FixScope subSteps;
        if (scope)
            subSteps = scope->subSteps;
        auto fixing = service->fix(std::move(payload), mode, std::move(subSteps), std::move(selection));
        co_return outcomeOf(co_await fixing);
    }

    Publisher<double> progressPublisher() const override { return m_service->progressPublisher(); }
    void cancelScan() override { m_service->cancelScan(); }
    void cancelFix() override { m_service->cancelFix(); }

private:
    static Outcome outcomeOf(CleanupService::Outcome outcome)
    {
        return Outcome{std::move(outcome.first), std::move(outcome.second)};
    }

    std::shared_ptr<CleanupService> m_service;
};
