#pragma once

#include "shell/navigation/FeatureWillLeavePreference.h"
#include "shell/navigation/LeaveGuardPreference.h"
#include "shell/navigation/PreferenceKey.h"

#include <QObject>

#include <map>
#include <optional>

// Where the pages of the main window publish their leave guard and will-leave
// handler upward. Each publisher is one view, keyed by its place in view
// order; the values combine as their keys say (a later present value wins,
// an absent one never erases). Observers hear of every change of a combined
// value, and a page that rebuilds publishes a new box, which is a change.
class NavigationPreferences : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void publishLeaveGuard(int viewOrder, std::optional<LeaveGuardPreference> value);
    void publishFeatureWillLeave(int viewOrder, std::optional<FeatureWillLeavePreference> value);
    // The view at `viewOrder` left the window: its values no longer count.
    void withdraw(int viewOrder);

    std::optional<LeaveGuardPreference> leaveGuard() const { return m_leaveGuard; }
    std::optional<FeatureWillLeavePreference> featureWillLeave() const { return m_featureWillLeave; }

signals:
    void leaveGuardChanged();
    void featureWillLeaveChanged();

private:
    void recombine();

    std::map<int, std::optional<LeaveGuardPreference>> m_leaveGuards;
    std::map<int, std::optional<FeatureWillLeavePreference>> m_featureWillLeaves;
    std::optional<LeaveGuardPreference> m_leaveGuard;
    std::optional<FeatureWillLeavePreference> m_featureWillLeave;
};
