#pragma once

#include "engine/contracts/CleanupFixScope.h"
#include "engine/contracts/PerformanceFixScope.h"
#include "engine/contracts/SecurityFixScope.h"
#include "shared/model/CleanupDeletionSelection.h"
#include "shared/model/DashboardMainStep.h"
#include "shared/model/GrandScanFixMode.h"

#include <optional>
#include <variant>

// What the fix engine is to do with one area of a run. Built by the engine
// from startFix()'s arguments, one per area; never by callers. An absent scope
// or selection equals only an absent one (an empty scope is not "no scope").
class StepFixIntent {
public:
    struct Cleanup {
        GrandScanFixMode mode = GrandScanFixMode::automatic;
        std::optional<CleanupFixScope> scope;
        std::optional<CleanupDeletionSelection> selection;
        bool operator==(const Cleanup&) const = default;
    };
    struct Performance {
        GrandScanFixMode mode = GrandScanFixMode::automatic;
        PerformanceFixScope scope = PerformanceFixScope::all;
        bool operator==(const Performance&) const = default;
    };
    struct Security {
        GrandScanFixMode mode = GrandScanFixMode::automatic;
        SecurityFixScope scope = SecurityFixScope::all;
        bool operator==(const Security&) const = default;
    };

    StepFixIntent(Cleanup intent) : m_intent(std::move(intent)) {}
    StepFixIntent(Performance intent) : m_intent(intent) {}
    StepFixIntent(Security intent) : m_intent(intent) {}

    static StepFixIntent cleanup(GrandScanFixMode mode, std::optional<CleanupFixScope> scope,
                                 std::optional<CleanupDeletionSelection> selection)
    {
        return Cleanup{mode, std::move(scope), std::move(selection)};
    }
    static StepFixIntent performance(GrandScanFixMode mode) { return Performance{mode, PerformanceFixScope::all}; }
    static StepFixIntent security(GrandScanFixMode mode) { return Security{mode, SecurityFixScope::all}; }

    // The area this intent is for.
    DashboardMainStep step() const;
    GrandScanFixMode mode() const;

    const Cleanup* asCleanup() const { return std::get_if<Cleanup>(&m_intent); }
    const Performance* asPerformance() const { return std::get_if<Performance>(&m_intent); }
    const Security* asSecurity() const { return std::get_if<Security>(&m_intent); }

    bool operator==(const StepFixIntent&) const = default;

private:
    std::variant<Cleanup, Performance, Security> m_intent;
};
