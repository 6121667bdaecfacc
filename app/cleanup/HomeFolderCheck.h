#pragma once

#include <optional>
#include <string>

// Whether a folder may serve as the home whose items the cleanup scans and
// deletes. The home is the scope of every deletion and the system exclusions
// are judged against it, so a home of "/" (service managers and containers set
// HOME=/), a top folder of the filesystem hierarchy (/etc, /var, /home, ...),
// a folder below the system's own trees (/etc, /usr, /boot, /proc, /sys, /dev,
// /run, ...), one that holds a system folder, one that is not a folder, or one
// the effective user does not own would put the system in reach. A folder in
// the trees of the system's state (/var/lib, /var/log, /var/cache, ...) or of
// added software (/opt, /srv) is usable only as the running user's own home
// in the user database (a service account's). Real homes elsewhere
// (/home/<user>, /var/home/<user>, root's /root) are usable. A path
// that is not valid UTF-8 is refused too, as nothing below it could be listed.
// Links on the way to the home are resolved: what counts is the folder it is.

// Why `home` cannot be used, as a full sentence naming it; nothing when it can.
std::optional<std::string> unusableHomeReason(const std::string& home);

// Throws UnusableHomeError with that sentence.
void requireUsableHome(const std::string& home);

// Where a descent that never follows links starts for a folder to be emptied or
// measured: the home for the folders inside it, "/" for the others.
std::string trustedBaseOf(const std::string& folder, const std::string& home);
