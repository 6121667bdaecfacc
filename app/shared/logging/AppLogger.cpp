/*
 * Formats application log lines and hands them to the UnifiedLogger built for the category, which
 * passes them on to LogOutput. Each public level method checks whether its type is enabled before
 * building any text, then prefixes the message with the level's emoji and "[category] ". dump
 * writes a header line followed by a boxed block of aligned key-value lines as a single record.
 * describe renders QVariant values as text for those blocks.
 */
#include "shared/logging/AppLogger.h"

#include "shared/formatting/CharacterCount.h"
#include "shared/logging/LogOutput.h"

#include <QMetaType>
#include <QStringList>

#include <algorithm>

namespace {

// Box drawing: the dump's rules must line up in a fixed-width log viewer.
constexpr char16_t verticalBar = u'\u2502';
constexpr char16_t topLeft = u'\u250C';
constexpr char16_t horizontal = u'\u2500';
constexpr char16_t bottomLeft = u'\u2514';
constexpr int minimumRuleLength = 30;
constexpr int ruleLengthBeyondKeys = 20;

// Strings inside lists and maps get quotes, so a list holding "a" and 2 reads ["a", 2] and a
// string "1" is not mistaken for the number 1.
QString describeElement(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    return AppLogger::describe(value);
}

} // namespace

// The category is used twice: as the UnifiedLogger's category and inside the bracketed prefix of
// every line.
AppLogger::AppLogger(const QString& category)
    : m_logger(UnifiedLogger::forBundle(category))
    , m_category(category)
{
}

void AppLogger::info(const QString& message) const
{
    write(message, LogType::info, QStringLiteral("ℹ️"));
}

void AppLogger::info(const QStringList& lines) const
{
    // The level check comes first, so a disabled level never copies or prefixes the lines.
    if (!m_logger.isEnabled(LogType::info))
        return;
    QStringList prefixed = lines;
    // An empty list becomes one empty line, so the prefix always has a line to go on.
    if (prefixed.isEmpty())
        prefixed.append(QString());
    // Only the first line carries the prefix; the lines after it stay bare beneath it.
    prefixed.first().prepend(linePrefix(QStringLiteral("ℹ️")));
    m_logger.logLines(LogType::info, prefixed);
}

void AppLogger::infoEach(QStringList messages) const
{
    if (!m_logger.isEnabled(LogType::info))
        return;
    // The list is taken by value so each message can be prefixed in place. The prefix is built
    // once for the whole batch.
    const QString prefix = linePrefix(QStringLiteral("ℹ️"));
    for (QString& message : messages)
        message.prepend(prefix);
    // The batch goes straight to LogOutput rather than through UnifiedLogger, using that logger's
    // subsystem and category; the empty message is ignored by writeEach.
    LogOutput::writeEach(LogRecord{LogType::info, m_logger.subsystem(), m_logger.category(), QString()}, messages);
}

void AppLogger::notice(const QString& message) const
{
    write(message, LogType::standard, QStringLiteral("📌"));
}

void AppLogger::success(const QString& message) const
{
    write(message, LogType::standard, QStringLiteral("✅"));
}

void AppLogger::error(const QString& message) const
{
    write(message, LogType::error, QStringLiteral("❌"));
}

void AppLogger::warning(const QString& message) const
{
    write(message, LogType::error, QStringLiteral("⚠️"));
}

void AppLogger::debug(const QString& message) const
{
    write(message, LogType::debug, QStringLiteral("🐞"));
}

void AppLogger::critical(const QString& message) const
{
    write(message, LogType::fault, QStringLiteral("🔥"));
}

void AppLogger::dump(const QString& title, const DumpFields& fields) const
{
    if (!m_logger.isEnabled(LogType::info))
        return;
    // The "📦 [category]" header and the box travel as one record, so no other line can land
    // between them.
    m_logger.logLines(LogType::info, QStringList{QStringLiteral("📦 [%1]").arg(m_category)} + dumpLines(title, fields));
}

void AppLogger::write(const QString& message, LogType type, const QString& prefix) const
{
    // Formatting happens only after the enabled check, so a disabled debug call costs no string
    // building.
    if (!m_logger.isEnabled(type))
        return;
    m_logger.log(type, linePrefix(prefix) + message);
}

QString AppLogger::linePrefix(const QString& emoji) const
{
    // With the emoji "ℹ️" and the category "Scan" this gives "ℹ️ [Scan] ".
    return emoji + QStringLiteral(" [") + m_category + QStringLiteral("] ");
}

QString AppLogger::dumpBlock(const QString& title, const DumpFields& fields)
{
    return dumpLines(title, fields).join(QLatin1Char('\n'));
}

QStringList AppLogger::dumpLines(const QString& title, const DumpFields& fields)
{
    // Keys are padded by user-perceived characters, so an emoji counts once.
    int width = 0;
    // The width is the longest key's character count, or 0 when there are no fields.
    for (const auto& [key, value] : fields)
        width = std::max(width, int(characterCount(key)));

    QStringList lines;
    for (const auto& [key, value] : fields) {
        // For the keys "Total Duration" (14) and "Accumulated Step Time" (21), the width is 21 and
        // the first key gets 7 spaces, so both colons fall in the same column.
        const QString padding(width - characterCount(key), QLatin1Char(' '));
        lines.append(QChar(verticalBar) + QStringLiteral(" ") + key + padding + QStringLiteral(" : ")
                     + describe(value));
    }
    // With a width of 21 the bottom rule is 41 characters long; short keys or no keys still give a
    // 30-character rule.
    const int ruleLength = std::max(width + ruleLengthBeyondKeys, minimumRuleLength);
    // No field gives an empty line between the rules, as the block always had.
    if (lines.isEmpty())
        lines.append(QString());
    // The top line reads "┌── " followed by the title.
    lines.prepend(QChar(topLeft) + QString(2, QChar(horizontal)) + QStringLiteral(" ") + title);
    lines.append(QChar(bottomLeft) + QString(ruleLength, QChar(horizontal)));
    return lines;
}

QString AppLogger::describe(const QVariant& value)
{
    // An invalid variant and a null pointer both print "nil".
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return QStringLiteral("nil");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Fifteen significant digits in 'g' form print 2.0 as "2", which the check below turns
        // into "2.0". Exponent forms such as "1e+20", and "nan" and "inf" (which contain 'n'), are
        // left as they are.
        QString text = QString::number(number, 'g', 15);
        // Floating values read as such ("1.0"), not as integers.
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
            text += QStringLiteral(".0");
        return text;
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QStringList elements;
        // A QStringList reaches this point as its converted QVariantList, so its strings are
        // quoted like any other list element.
        for (const QVariant& element : value.toList())
            elements.append(describeElement(element));
        return QLatin1Char('[') + elements.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QMetaType::QVariantMap: {
        QStringList entries;
        const QVariantMap map = value.toMap();
        // Keys are quoted and come out in the map's key order.
        for (auto it = map.begin(); it != map.end(); ++it)
            entries.append(QLatin1Char('"') + it.key() + QStringLiteral("\": ") + describeElement(it.value()));
        // An empty map prints "[:]", so it cannot be confused with an empty list, which prints
        // "[]".
        return entries.isEmpty() ? QStringLiteral("[:]") : QLatin1Char('[') + entries.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    default:
        // QVariant::toString covers integers and other convertible types, and gives an empty
        // string for types it cannot convert.
        return value.toString();
    }
}
