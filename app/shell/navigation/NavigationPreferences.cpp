/*
 * Keeps every view's published leave guard and will-leave handler by view order and recomputes
 * both combined values after each publish or withdraw. A signal is emitted only when a combined
 * value differs from the stored one.
 */
#include "shell/navigation/NavigationPreferences.h"

namespace {

// std::map iterates keys in ascending order, so the vector is in view order.
template<typename Value>
std::optional<Value> combined(const std::map<int, std::optional<Value>>& byViewOrder)
{
    std::vector<std::optional<Value>> inViewOrder;
    for (const auto& [order, value] : byViewOrder)
        inViewOrder.push_back(value);
    return PreferenceKey<Value>::combine(inViewOrder);
}

} // namespace

void NavigationPreferences::publishLeaveGuard(int viewOrder, std::optional<LeaveGuardPreference> value)
{
    // Publishing an absent value keeps the slot, so an earlier view's value still wins: with A at
    // 1 and B at 3, clearing 3 yields A.
    m_leaveGuards[viewOrder] = std::move(value);
    recombine();
}

void NavigationPreferences::publishFeatureWillLeave(int viewOrder, std::optional<FeatureWillLeavePreference> value)
{
    m_featureWillLeaves[viewOrder] = std::move(value);
    recombine();
}

void NavigationPreferences::withdraw(int viewOrder)
{
    m_leaveGuards.erase(viewOrder);
    m_featureWillLeaves.erase(viewOrder);
    recombine();
}

void NavigationPreferences::recombine()
{
    const auto guard = combined(m_leaveGuards);
    // Equality compares boxes by identity, so a rebuilt page's new box counts as a change.
    if (guard != m_leaveGuard) {
        m_leaveGuard = guard;
        emit leaveGuardChanged();
    }
    const auto willLeave = combined(m_featureWillLeaves);
    if (willLeave != m_featureWillLeave) {
        m_featureWillLeave = willLeave;
        emit featureWillLeaveChanged();
    }
}
