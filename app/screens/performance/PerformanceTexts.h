#pragma once

#include <QString>

// The section's texts shown to people. Each is looked up for translation with
// its English text as the key; the few that name the Mac name the computer
// instead, through the application's one table (shared/formatting/LinuxWording.h).
namespace PerformanceTexts {

// The text as this system shows it, translated: the Linux counterpart when
// the table has one, else the text itself.
QString text(const char* englishText);

} // namespace PerformanceTexts
