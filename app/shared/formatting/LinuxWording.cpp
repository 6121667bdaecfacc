/*
 * Maps exact Mac-worded screen texts to their Linux wording through one static table, scanned in
 * order by onLinux and exposed whole by linuxWordingTable.
 */
#include "shared/formatting/LinuxWording.h"

namespace {

// Whole texts only: a word-for-word swap would also change file names and
// other outside text that merely contains "Mac".
const LinuxWordingEntry table[] = {
    {"Check My Mac", "Check My Computer"},
    {"Ready to take a closer look at your Mac?", "Ready to take a closer look at your computer?"},
    {"Everything’s ready. You can Optimize your Mac now!", "Everything’s ready. You can Optimize your computer now!"},
    {"Optimization complete! Your Mac is ready to work", "Optimization complete! Your computer is ready to work"},
    {"We encountered an error while fixing your Mac. Please try again later.",
     "We encountered an error while fixing your computer. Please try again later."},
    {"An error occurred while checking for threats. Please restart the scan to ensure your Mac is fully protected",
     "An error occurred while checking for threats. Please restart the scan to ensure your computer is fully "
     "protected"},
    {"An error occurred while quarantining threats. Please try again to secure your Mac",
     "An error occurred while quarantining threats. Please try again to secure your computer"},
    {"The app needs full disk access enabled in Security & Privacy settings to work properly.",
     "The app needs to read your whole home folder to work properly."},
    // The file manager of the desktop, whichever it is.
    {"Show in Finder", "Show in Folder"},
};

} // namespace

std::span<const LinuxWordingEntry> linuxWordingTable()
{
    // The span views the static array, so it stays valid for the program's lifetime.
    return table;
}

QString onLinux(const QString& text)
{
    // A linear scan with case-sensitive, whole-text comparison; the first matching entry wins, and
    // a text that differs by even a trailing space comes back unchanged.
    for (const LinuxWordingEntry& entry : table) {
        // Entries are decoded as UTF-8 because some contain typographic apostrophes.
        if (text == QString::fromUtf8(entry.mac))
            return QString::fromUtf8(entry.shown);
    }
    return text;
}
