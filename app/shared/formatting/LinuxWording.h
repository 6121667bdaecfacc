#pragma once

#include <QString>

#include <span>

// The screens' texts were written for a Mac. Where a text names the computer
// or one of its features, the application shows the Linux counterpart; every
// such replacement is in this one table, so it is easy to find and check.
//
// `onLinux` gives the wording shown on Linux for a text as the screens name
// it ("Check My Mac" → "Check My Computer"); a text with nothing to replace
// comes back unchanged. The result is the key the translations look up.
QString onLinux(const QString& text);

// The table itself: each Mac text with its Linux wording, in no particular order.
struct LinuxWordingEntry {
    const char* mac;
    const char* shown;
};
std::span<const LinuxWordingEntry> linuxWordingTable();
