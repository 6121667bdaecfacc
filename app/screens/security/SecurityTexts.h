#pragma once

#include <QString>

// The Security section's words. Every text a person reads is looked up with
// its English text as the key; the few that name the Mac name this computer
// instead, through the application's one table (shared/formatting/LinuxWording.h).
namespace SecurityTexts {

// The translation of `english` in the "Security" context.
QString tr(const char* english);

// The Linux wording of a text that names the Mac or a macOS feature; any other
// text comes back unchanged.
QString forThisPlatform(const QString& macText);

// tr() of the platform wording.
QString trPlatform(const char* macEnglish);

} // namespace SecurityTexts
