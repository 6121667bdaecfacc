#pragma once

#include <QString>

#include <utility>
#include <vector>

// The section's texts shown to people. Each is looked up for translation with
// its English text as the key; the few that name the Mac name the computer
// instead, and those replacements are the table below, in one place.
namespace PerformanceTexts {

// Every text of the section that names the Mac, and what we show instead.
const std::vector<std::pair<QString, QString>>& linuxReplacements();

// The text as this system shows it, translated: the Linux counterpart when
// the table has one, else the text itself.
QString text(const char* englishText);

} // namespace PerformanceTexts
