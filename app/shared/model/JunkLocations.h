#pragma once

#include "shared/model/FileUrl.h"
#include "shared/model/JunkFileGroup.h"

#include <string>

// Where the ten junk folders are. Two tables: the Linux one, which the
// application uses, and the original macOS one, kept so that both can be
// checked. Every location can be moved for tests: the home folder, and the
// root under which the machine-wide folders (/var/cache, /var/log, /var/crash on
// Linux; /Library on macOS) are looked up.
struct JunkLocations {
    enum class Table { linuxFolders, macOSFolders };

    Table table = Table::linuxFolders;
    // The user's home folder, without a trailing "/".
    std::string home;
    // Prefix of the machine-wide folders: "/" for the real ones.
    std::string systemRoot = "/";

    // The environment variable naming another root for the machine-wide folders
    // (an absolute path; anything else is ignored).
    static constexpr const char* systemRootVariable = "VURUVIZID_JUNK_SYSTEM_ROOT";

    // The running user's home ($HOME, else the user database) and the system
    // folders: the real ones, or those under $VURUVIZID_JUNK_SYSTEM_ROOT.
    static JunkLocations current();
    static JunkLocations linuxTable(std::string home, std::string systemRoot = "/");
    static JunkLocations macOSTable(std::string home, std::string systemRoot = "/");

    FileUrl folderURL(JunkFileGroup group) const;
    // Whether the group's folder lies outside the home folder (the machine-wide
    // ones: counted and emptied only when not running as root).
    bool isOutsideHome(JunkFileGroup group) const;
};
