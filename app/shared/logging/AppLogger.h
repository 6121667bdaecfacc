#pragma once

#include "shared/logging/LogType.h"
#include "shared/logging/UnifiedLogger.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

// Key-value pairs for a dump, in the order they are listed. An invalid
// QVariant stands for an absent value and prints "nil".
using DumpFields = QList<std::pair<QString, QVariant>>;

// The application's logger: one line per call, an emoji for the level and the
// component's category in brackets, plus a boxed block for key-value dumps.
// A small value that is copied freely and used from any thread.
class AppLogger {
public:
    explicit AppLogger(const QString& category);

    void info(const QString& message) const;
    // A message of several lines, such as a summary with one line per figure;
    // the first line gets the emoji and category (see LogOutput::writeLines).
    void info(const QStringList& lines) const;
    // Many info lines at once, each a record of its own as info() writes it,
    // written together: a selection of thousands of items logs a line for
    // each without paying for each line's trip to the journal.
    void infoEach(QStringList messages) const;
    void notice(const QString& message) const;
    void success(const QString& message) const;
    void error(const QString& message) const;
    void warning(const QString& message) const;
    void debug(const QString& message) const;
    void critical(const QString& message) const;
    void dump(const QString& title, const DumpFields& fields) const;

    const UnifiedLogger& logger() const { return m_logger; }
    const QString& category() const { return m_category; }

    // The boxed text of a dump, without the "📦 [category]" header line.
    static QString dumpBlock(const QString& title, const DumpFields& fields);
    // The same block as its lines.
    static QStringList dumpLines(const QString& title, const DumpFields& fields);
    // The standard textual description of a value ("nil" when absent).
    static QString describe(const QVariant& value);

private:
    void write(const QString& message, LogType type, const QString& prefix) const;
    QString linePrefix(const QString& emoji) const;

    UnifiedLogger m_logger;
    QString m_category;
};
