#include "shell/navigation/MainActorTask.h"

#include <QCoreApplication>
#include <QMetaObject>

void startMainActorTask(std::function<QCoro::Task<void>()> body)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [body = std::move(body)]() {
            // Dropping the task handle detaches it; the coroutine frame lives
            // until its last step, and a failure in it is contained there.
            [[maybe_unused]] auto task = body();
        },
        Qt::QueuedConnection);
}
