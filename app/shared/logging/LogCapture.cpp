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
    // A list of its own, not one that shares the captured list's buffer: a
    // line logged on another thread meanwhile must never have to decide, from
    // a count it reads without the caller's order, whether the caller still
    // reads that buffer.
    std::lock_guard lock(m_mutex);
    return QList<LogRecord>(m_records.cbegin(), m_records.cend());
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
