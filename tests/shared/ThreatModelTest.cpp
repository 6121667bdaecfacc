/*
 * Checks the threat model's value types. ThreatState converts to and from its exact raw name, both
 * directly and as a JSON string, and only failed states have a failure text. Threat and the list
 * models compare field by field and in order, and a SecurityViewState warning compares by its
 * count.
 */
#include "shared/model/SecurityViewState.h"
#include "shared/model/Threat.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(ThreatState, ParsesOnlyExactCaseNames)
{
    EXPECT_EQ(fromRawValue<ThreatState>("processingDisinfect"), ThreatState::processingDisinfect);
    // The enumerator new_ has the raw name "new".
    EXPECT_EQ(fromRawValue<ThreatState>("new"), ThreatState::new_);
    // Wrong case, a prefix, an empty text and a name that is not a state all give no value.
    for (const char* text : {"ProcessingDisinfect", "processing", "", "failed", "New"})
        EXPECT_FALSE(fromRawValue<ThreatState>(text).has_value()) << text;
}

TEST(ThreatState, CodesAsItsSingleText)
{
    EXPECT_EQ(nlohmann::json(ThreatState::failedQuarantine), nlohmann::json("failedQuarantine"));
    EXPECT_EQ(nlohmann::json("failedQuarantine").get<ThreatState>(), ThreatState::failedQuarantine);
    // Decoding throws on wrong case and on a number instead of a string.
    EXPECT_ANY_THROW(nlohmann::json("FailedQuarantine").get<ThreatState>());
    EXPECT_ANY_THROW(nlohmann::json(3).get<ThreatState>());
}

TEST(ThreatState, FailureTextOnlyForFailedStates)
{
    for (ThreatState state : {ThreatState::processingDelete, ThreatState::deleted, ThreatState::new_,
                              ThreatState::safe, ThreatState::quarantined})
        EXPECT_FALSE(failureText(state).has_value()) << rawValue(state);
    EXPECT_EQ(failureText(ThreatState::failedRestore), QStringLiteral("Restore Failed"));
    EXPECT_EQ(failureText(ThreatState::failedDelete), QStringLiteral("Delete Failed"));
    EXPECT_EQ(failureText(ThreatState::failedQuarantine), QStringLiteral("Quarantine Failed"));
    EXPECT_EQ(failureText(ThreatState::failedDisinfect), QStringLiteral("Disinfect Failed"));
}

TEST(Threat, StateChangeKeepsIdentityButNotEquality)
{
    const Threat found{QUuid::createUuid(), "EICAR", "/home/a/x", Date(10), ThreatState::new_};
    Threat moving = found;
    // Only the state changes, which is enough to make the two threats unequal while the id stays
    // the same.
    moving.state = ThreatState::processingQuarantine;
    EXPECT_NE(found, moving);
    EXPECT_EQ(found.id, moving.id);
}

TEST(ThreatLists, CompareElementByElementInOrder)
{
    const Threat a{QUuid::createUuid(), "A", "/a", Date(1), ThreatState::new_};
    const Threat b{QUuid::createUuid(), "B", "/b", Date(2), ThreatState::new_};
    // The same threats in a different order make unequal lists.
    EXPECT_NE((ThreatsUIModel{{a, b}}), (ThreatsUIModel{{b, a}}));
    EXPECT_EQ(ThreatsUIModel{}, ThreatsUIModel{});
    EXPECT_EQ(QuarantineUIModel{}, QuarantineUIModel{});
}

TEST(SecurityViewState, WarningComparesItsCount)
{
    // Two warnings are equal only when their counts match, and a warning never equals any other
    // state.
    EXPECT_NE(SecurityViewState::warning(2), SecurityViewState::warning(3));
    EXPECT_EQ(SecurityViewState::warning(2), SecurityViewState::warning(2));
    for (const auto& other : {SecurityViewState::initial(), SecurityViewState::scanning(),
                              SecurityViewState::attention(), SecurityViewState::clean(),
                              SecurityViewState::error()})
        EXPECT_NE(SecurityViewState::warning(2), other);
}
