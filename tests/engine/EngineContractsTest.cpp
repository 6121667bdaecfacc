/*
 * Checks the value contracts the engines pass around. The first is the text of a not-configured
 * service error. The second is that cleanup fix scopes are equal whatever order their sub-steps
 * are listed in. The third is step fix intent equality, where an absent scope or selection differs
 * from an empty one and both the mode and the area count.
 */
#include "engine/contracts/CleanupFixScope.h"
#include "engine/contracts/ServiceError.h"
#include "engine/contracts/StepFixIntent.h"

#include <gtest/gtest.h>

TEST(EngineContracts, ServiceErrorTextIsTheNameAndTheFixedSuffix)
{
    EXPECT_STREQ(ServiceError::notConfigured(QStringLiteral("Security")).what(), "Security is not configured");
}

TEST(EngineContracts, CleanupScopesCompareAsSets)
{
    const auto junkAndDuplicates = CleanupFixScope::only({CleanupSubStepId::junkFiles, CleanupSubStepId::duplicateFiles});
    const auto duplicatesAndJunk = CleanupFixScope::only({CleanupSubStepId::duplicateFiles, CleanupSubStepId::junkFiles});
    const auto junkOnly = CleanupFixScope::only({CleanupSubStepId::junkFiles});
    EXPECT_EQ(junkAndDuplicates, duplicatesAndJunk);
    EXPECT_NE(junkOnly, junkAndDuplicates);
    EXPECT_NE(junkOnly, duplicatesAndJunk);
}

TEST(EngineContracts, IntentEquality)
{
    const auto noScope = StepFixIntent::cleanup(GrandScanFixMode::automatic, std::nullopt, std::nullopt);
    // Equality tells std::nullopt apart from an engaged but empty scope, so the two intents
    // differ.
    const auto emptyScope = StepFixIntent::cleanup(GrandScanFixMode::automatic, CleanupFixScope{}, std::nullopt);
    EXPECT_NE(noScope, emptyScope);
    // The same rule holds for the deletion selection: an empty selection is not the same as none.
    const auto emptySelection = StepFixIntent::cleanup(GrandScanFixMode::automatic, std::nullopt, CleanupDeletionSelection{});
    EXPECT_NE(noScope, emptySelection);

    EXPECT_NE(StepFixIntent::performance(GrandScanFixMode::automatic), StepFixIntent::performance(GrandScanFixMode::manual));
    EXPECT_EQ(StepFixIntent::security(GrandScanFixMode::manual), StepFixIntent::security(GrandScanFixMode::manual));
    EXPECT_NE(StepFixIntent::security(GrandScanFixMode::manual), StepFixIntent::performance(GrandScanFixMode::manual));
    // step() names the dashboard area the intent was built for.
    EXPECT_EQ(StepFixIntent::security(GrandScanFixMode::manual).step(), DashboardMainStep::security);
}
