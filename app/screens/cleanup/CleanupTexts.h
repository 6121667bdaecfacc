#pragma once

#include <QString>

// The Cleanup screens' texts. Those that name the Mac or one of its features
// show their Linux counterpart, from the application's one table
// (shared/formatting/LinuxWording.h); every other text of the section is
// shown exactly as written.
namespace CleanupTexts {

// The text to show for `text`: its Linux counterpart when the table has one,
// else the text itself; then looked up in the current translation.
QString shown(const QString& text);

} // namespace CleanupTexts
