#include "shared/logging/LogOutput.h"

#include "platform/JournalWriter.h"

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

std::mutex sinkMutex;
std::shared_ptr<const LogSink> installedSink;

std::atomic<bool>& debugEnabled()
{
    static std::atomic<bool> enabled(qEnvironmentVariableIntValue("VURUVIZID_LOG_DEBUG") != 0);
    return enabled;
}

std::shared_ptr<const LogSink> currentSink()
{
    std::lock_guard lock(sinkMutex);
    return installedSink;
}

} // namespace

bool LogOutput::isEnabled(LogType type)
{
    return type != LogType::debug || debugEnabled().load();
}

void LogOutput::write(const LogRecord& record)
{
    if (const auto sink = currentSink()) {
        (*sink)(record);
        return;
    }
    platform::JournalWriter::write(syslogPriority(record.type), record.subsystem.toUtf8(),
                                   record.category.toUtf8(), record.message.toUtf8());
}

LogSink LogOutput::setSink(LogSink sink)
{
    std::lock_guard lock(sinkMutex);
    LogSink previous = installedSink ? *installedSink : LogSink();
    installedSink = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
    return previous;
}

bool LogOutput::setDebugEnabled(bool enabled)
{
    return debugEnabled().exchange(enabled);
}
