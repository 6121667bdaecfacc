#pragma once

#include "shell/navigation/LeaveDecision.h"
#include "shared/navigation/Route.h"

#include <functional>
#include <memory>

// A section's leave guard. Its identity matters: a section that rebuilds
// publishes a new box, and observers are told again.
class LeaveGuardBox {
public:
    using Evaluate = std::function<LeaveDecision(const Route& current, const Route& target)>;

    explicit LeaveGuardBox(Evaluate evaluate)
        : evaluate(std::move(evaluate))
    {
    }
    static std::shared_ptr<LeaveGuardBox> make(Evaluate evaluate)
    {
        return std::make_shared<LeaveGuardBox>(std::move(evaluate));
    }

    const Evaluate evaluate;
};
