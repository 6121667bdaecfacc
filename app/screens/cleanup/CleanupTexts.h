#pragma once

#include <QString>

#include <utility>
#include <vector>

// The Cleanup screens' texts that name the Mac or one of its features, and the
// Linux counterpart shown instead. Kept in one table so every such
// replacement is found, reviewed and tested in one place; every other text of
// the section is shown exactly as written.
namespace CleanupTexts {

// (the original text, the text this application shows)
const std::vector<std::pair<QString, QString>>& linuxReplacements();

// The text to show for `text`: its Linux counterpart when the table has one,
// else the text itself; then looked up in the current translation.
QString shown(const QString& text);

} // namespace CleanupTexts
