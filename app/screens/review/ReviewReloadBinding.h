#pragma once

#include "shared/async/PublishedValue.h"
#include "shared/async/Subscription.h"

#include <QObject>

#include <functional>

// The review models' bind(): follows a provider's version publisher, leaves
// out a value equal to the one before it, and calls `reload` for each value
// left on a later turn of the main event loop, while `model` still exists.
// The publisher hands its current value to a new subscriber, so a model
// built and bound at once reloads a second time on the next turn; a value
// delivered after the model is gone is dropped. Main thread.
[[nodiscard]] Subscription bindReloads(QObject* model, const Publisher<int>& versions, std::function<void()> reload);
