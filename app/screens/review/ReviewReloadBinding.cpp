#include "ReviewReloadBinding.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <optional>

Subscription bindReloads(QObject* model, const Publisher<int>& versions, std::function<void()> reload)
{
    auto previous = std::make_shared<std::optional<int>>();
    auto shared = std::make_shared<std::function<void()>>(std::move(reload));
    QPointer<QObject> guard(model);
    return versions.subscribe([previous, shared, guard](const int& version) {
        if (*previous == version)
            return;
        *previous = version;
        if (!guard)
            return;
        // Queued on the model itself: Qt drops the call if the model is
        // destroyed before the loop comes round.
        QMetaObject::invokeMethod(guard.data(), [shared] { (*shared)(); }, Qt::QueuedConnection);
    });
}
