/*
 * Supplies the start-up disk's SMART status by handing the blocking reader query to a thread pool
 * and resuming the coroutine with its result.
 */
#include "performance/DiskHealthService.h"

#include "platform/dbus/LinuxSmartStatusReader.h"
#include "shared/async/ThreadPoolWork.h"

DiskHealthService::DiskHealthService(std::shared_ptr<const platform::SmartStatusReader> reader)
    : m_reader(reader ? std::move(reader) : std::make_shared<platform::LinuxSmartStatusReader>())
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("DiskHealthService")))
{
}

QCoro::Task<std::optional<QString>> DiskHealthService::getSMARTStatus(QString deviceName) const
{
    (void)deviceName;
    // The shared pointer is copied into the lambda, so the reader stays alive on the pool thread
    // until the query returns.
    auto reader = m_reader;
    // A named task: g++ 12 mishandles temporaries inside a co_await expression.
    auto query = runInThreadPool([reader] { return reader->readStartupDiskStatus(); });
    co_return co_await query;
}
