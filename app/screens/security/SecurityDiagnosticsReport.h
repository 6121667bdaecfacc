#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The two plain-text reports of the library diagnostics screen.
namespace SecurityDiagnosticsReport {

// A value in its default textual form: true/false, decimal digits, the text
// itself, a date as "yyyy-MM-dd HH:mm:ss +0000" in UTC, a list as ["a", "b"].
QString describe(const QVariant& value);
// Every entry of the library report, sorted by key, framed by its heading and
// the instructions.
QString libraryReport(const QVariantMap& diagnostics);
// Every entry of the code-signing report, sorted by key, each value under its key.
QString codeSigningReport(const QVariantMap& diagnostics);

} // namespace SecurityDiagnosticsReport
