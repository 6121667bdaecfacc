/*
 * Parses the text of a systemd unit into the first ExecStart= command of its [Service] section and
 * the WantedBy= targets of its [Install] section. read loads the file with a size cap and then
 * calls parse. Text is first joined into logical lines, then scanned with the current section
 * remembered; other sections and keys are ignored. splitSystemdCommandLine turns the ExecStart=
 * value into words.
 */
#include "platform/SystemdUnitFile.h"

#include "platform/RegularFileReader.h"

#include <QList>

namespace platform {
namespace {

// Joins lines ending in a backslash with the next one, as systemd does.
QList<QByteArray> logicalLines(const QByteArray& contents)
{
    QList<QByteArray> lines;
    QByteArray pending;
    for (const QByteArray& raw : contents.split('\n')) {
        QByteArray line = raw;
        // Handles CRLF line endings.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.endsWith('\\')) {
            line.chop(1);
            // The backslash is replaced by a space, so "ExecStart=/bin/x \" followed by "-v"
            // becomes "ExecStart=/bin/x -v".
            pending += line + ' ';
            continue;
        }
        lines.append(pending + line);
        pending.clear();
    }
    // Reached only when the last piece ends in a backslash, that is, when the file has no final
    // newline; its text is kept.
    if (!pending.isEmpty())
        lines.append(pending);
    return lines;
}

QString stripExecutablePrefixes(QString word)
{
    static const QString prefixes = QStringLiteral("-@:+!");
    // Strips every leading prefix character, e.g. "-@/bin/x" becomes "/bin/x".
    while (!word.isEmpty() && prefixes.contains(word.front()))
        word.remove(0, 1);
    return word;
}

} // namespace

SystemdUnitFile SystemdUnitFile::parse(const QByteArray& contents)
{
    SystemdUnitFile unit;
    QByteArray section;
    for (const QByteArray& rawLine : logicalLines(contents)) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            // Keys met before any section header have an empty section and are ignored.
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Skips lines with no '=' (-1) and lines with an empty key (0).
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QString value = QString::fromUtf8(line.mid(equals + 1).trimmed());
        // Sections and keys compare case-sensitively. A later ExecStart= is ignored unless an
        // empty one came between: "/a", "", "/b" gives /b.
        if (section == "Service" && key == "ExecStart") {
            // An empty assignment resets the list; the first command runs first.
            if (value.isEmpty())
                unit.execStart.reset();
            else if (!unit.execStart)
                unit.execStart = splitSystemdCommandLine(value);
        } else if (section == "Install" && key == "WantedBy") {
            // Targets add up across lines and across blanks within one value.
            if (value.isEmpty())
                unit.wantedBy.clear();
            else
                unit.wantedBy.append(value.split(u' ', Qt::SkipEmptyParts));
        }
    }
    // Duplicates are removed only after every line is read, so a target named twice is linked
    // once.
    unit.wantedBy.removeDuplicates();
    return unit;
}

QStringList splitSystemdCommandLine(const QString& commandLine)
{
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (qsizetype index = 0; index < commandLine.size(); ++index) {
        const QChar character = commandLine[index];
        // A backslash takes the next character literally, even inside quotes, so "\n" gives "n". A
        // backslash at the very end falls through and is kept as itself.
        if (character == u'\\' && index + 1 < commandLine.size()) {
            word += commandLine[++index];
            inWord = true;
        } else if (!quote.isNull()) {
            if (character == quote)
                quote = QChar();
            else
                word += character;
        } else if (character == u'"' || character == u'\'') {
            // An opening quote starts a word, so '' gives an empty argument, and a"b c"d gives one
            // word, "ab cd".
            quote = character;
            inWord = true;
        } else if (character.isSpace()) {
            // Runs of blanks produce no empty words.
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += character;
            inWord = true;
        }
    }
    // A quote left open still ends with its text as the last word.
    if (inWord)
        words.append(word);
    // Only the executable, the first word, loses its prefixes.
    if (!words.isEmpty())
        words.front() = stripExecutablePrefixes(words.front());
    return words;
}

std::optional<SystemdUnitFile> SystemdUnitFile::read(const QString& path, QString* error)
{
    const RegularFileRead file = readRegularFile(path, maximumFileBytes, LinkHandling::follow);
    if (!file) {
        // The message is copied only when the caller passed a place for it.
        if (error)
            *error = file.message();
        return std::nullopt;
    }
    return parse(file.contents());
}

} // namespace platform
