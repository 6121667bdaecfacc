#include "shared/async/DetachedTask.h"

#include "shared/async/CancellationError.h"
#include "shared/logging/UnifiedLogger.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// `body` is a parameter, so it lives in this coroutine's frame, and with it
// whatever a coroutine lambda captured.
QCoro::Task<void> runBody(std::function<QCoro::Task<void>()> body)
{
    try {
        QCoro::Task<void> task = body();
        co_await task;
    } catch (...) {
        detail::reportDetachedFailure(std::current_exception());
    }
}

void runNow(std::function<QCoro::Task<void>()> body)
{
    [[maybe_unused]] auto detached = runBody(std::move(body));
}

} // namespace

void startDetached(std::function<QCoro::Task<void>()> body, DetachedStart start)
{
    if (start == DetachedStart::now) {
        runNow(std::move(body));
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [body = std::move(body)]() mutable { runNow(std::move(body)); },
        Qt::QueuedConnection);
}

void detail::reportDetachedFailure(std::exception_ptr failure)
{
    const UnifiedLogger logger = UnifiedLogger::forBundle(QStringLiteral("DetachedTask"));
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError&) {
        // A cancelled run nobody waits for has nothing to report.
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("A task nobody awaited failed: %1").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        logger.error(QStringLiteral("A task nobody awaited failed with an unknown error"));
    }
}
