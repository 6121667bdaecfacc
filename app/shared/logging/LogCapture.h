#pragma once

#include "shared/logging/LogOutput.h"

#include <QList>
#include <QStringList>

#include <mutex>

// Collects every log line written while it exists, debug lines included,
// instead of sending them to the journal. For tests and the headless driver.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<LogRecord> records() const;
    QStringList messages() const;
    // The messages whose category is `category`.
    QStringList messages(const QString& category) const;
    bool contains(const QString& fragment) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    QList<LogRecord> m_records;
    LogSink m_previousSink;
    bool m_previousDebug = false;
};
