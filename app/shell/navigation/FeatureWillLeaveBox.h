#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>

// What a section does before the main window leaves it (cancel its work,
// reset its state); the navigation waits for it.
class FeatureWillLeaveBox {
public:
    using OnLeave = std::function<QCoro::Task<void>()>;

    explicit FeatureWillLeaveBox(OnLeave onLeave)
        : onLeave(std::move(onLeave))
    {
    }
    static std::shared_ptr<FeatureWillLeaveBox> make(OnLeave onLeave)
    {
        return std::make_shared<FeatureWillLeaveBox>(std::move(onLeave));
    }

    const OnLeave onLeave;
};
