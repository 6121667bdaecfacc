#pragma once

#include "shell/navigation/ConfirmPolicy.h"
#include "shell/navigation/NavigationType.h"

#include <functional>

// What views call to move: only starts the navigation; the main window's
// leave-guard flow runs afterwards, so the path has not changed on return.
// The default, in effect wherever no main window installed one, does nothing.
struct NavigateAction {
    std::function<void(const NavigationType&, const ConfirmPolicy&)> action =
        [](const NavigationType&, const ConfirmPolicy&) {};

    void operator()(const NavigationType& type, const ConfirmPolicy& policy) const { action(type, policy); }
};
