#pragma once

#include <QString>
#include <QStringView>

// A log line carries text from outside (file names, server replies). Written
// raw, a name holding an escape sequence would drive the terminal that shows
// the log, and one holding a newline would forge a line of its own. Control
// characters are therefore written the way the JSON output writes them:
// \n \r \t \b \f by their short escapes, any other C0 or C1 control character
// and DEL as \u00XX. Everything else, emoji and box drawing included, passes
// unchanged.
QString escapedLogLine(QStringView line);
