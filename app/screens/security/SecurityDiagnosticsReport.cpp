/*
 * Turns the scanner's diagnostic maps into plain-text reports. Each entry becomes a key and value
 * pair through describe(), in the map's key order. The library report adds troubleshooting steps,
 * each worded for the running platform.
 */
#include "screens/security/SecurityDiagnosticsReport.h"

#include "screens/security/SecurityTexts.h"

#include <QDateTime>
#include <QStringList>

namespace SecurityDiagnosticsReport {

// Renders one value: bools as "true" or "false", dates in UTC, string lists quoted and bracketed,
// and anything else through QVariant's own string conversion.
QString describe(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QDateTime:
        // Converted to UTC first, so the fixed " +0000" suffix is always correct.
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    case QMetaType::QStringList: {
        QStringList quoted;
        for (const QString& item : value.toStringList())
            quoted << QLatin1Char('"') + item + QLatin1Char('"');
        // A list holding a and b renders as ["a", "b"]; an empty list renders as [].
        return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    default:
        return value.toString();
    }
}

QString libraryReport(const QVariantMap& diagnostics)
{
    // QVariantMap keeps its keys in QString order, which for these keys (ASCII)
    // is code-point order: "quarantine_dir" before "quarantine_dir_writable".
    QString text = QStringLiteral("=== MALWARE SCANNER LIBRARY DIAGNOSTICS ===\n\n");
    for (auto entry = diagnostics.cbegin(); entry != diagnostics.cend(); ++entry)
        text += entry.key() + QStringLiteral(": ") + describe(entry.value()) + QLatin1Char('\n');
    text += QStringLiteral("\n=== INSTRUCTIONS ===\n");
    // Each step's text goes through forThisPlatform() before it is appended on its own line.
    const auto line = [&text](const char* macText) {
        text += SecurityTexts::forThisPlatform(QString::fromLatin1(macText)) + QLatin1Char('\n');
    };
    line("If libraries fail to load in DMG:");
    line("1. Check if files exist at the paths shown above");
    line("2. Check for 'quarantined: true' flags");
    line("3. Run 'codesign -dvv <path>' to verify signatures");
    line("4. Check Console.app for detailed error messages");
    line("5. See TROUBLESHOOTING_DMG_DYLIB_ISSUES.md for solutions");
    return text;
}

QString codeSigningReport(const QVariantMap& diagnostics)
{
    QString text = QStringLiteral("=== CODE SIGNING DIAGNOSTICS ===\n\n");
    for (auto entry = diagnostics.cbegin(); entry != diagnostics.cend(); ++entry)
        text += entry.key() + QStringLiteral(":\n") + describe(entry.value()) + QStringLiteral("\n\n");
    return text;
}

} // namespace SecurityDiagnosticsReport
