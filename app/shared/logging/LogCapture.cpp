#include "shared/logging/LogCapture.h"

LogCapture::LogCapture()
{
    m_previousSink = LogOutput::setSink([this](const LogRecord& record) {
        std::lock_guard lock(m_mutex);
        m_records.append(record);
    });
    m_previousDebug = LogOutput::setDebugEnabled(true);
}

LogCapture::~LogCapture()
{
    LogOutput::setDebugEnabled(m_previousDebug);
    LogOutput::setSink(m_previousSink);
}

QList<LogRecord> LogCapture::records() const
{
    std::lock_guard lock(m_mutex);
    return m_records;
}

QStringList LogCapture::messages() const
{
    QStringList result;
    for (const LogRecord& record : records())
        result.append(record.message);
    return result;
}

QStringList LogCapture::messages(const QString& category) const
{
    QStringList result;
    for (const LogRecord& record : records()) {
        if (record.category == category)
            result.append(record.message);
    }
    return result;
}

bool LogCapture::contains(const QString& fragment) const
{
    for (const LogRecord& record : records()) {
        if (record.message.contains(fragment))
            return true;
    }
    return false;
}

void LogCapture::clear()
{
    std::lock_guard lock(m_mutex);
    m_records.clear();
}
