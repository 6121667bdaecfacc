#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

// Which items the home walks of the large-and-old and duplicate scanners leave
// out, and which folders they take as one item (packages).
//
// The system-folder prefixes apply to every path, except inside a home that
// itself lives below one of them (/tmp/..., /var/lib/...), which is walked
// normally; a home above them (a home of "/") never lifts them. The home's own
// "Library" is a text prefix: ~/Library and ~/LibraryOld are both left out.
class ScanExclusions {
public:
    explicit ScanExclusions(std::string homePath);

    // The whole test for any path (roots, refined entries, deletion requests).
    bool isExcluded(std::string_view path) const;
    bool isExcluded(const QString& path) const;

    // The test for one entry met by a walk whose ancestors already passed: only
    // the entry's own name can exclude it. `excludesDescendants` tells whether
    // everything below it is excluded as well (so the walk need not enter it).
    bool isExcludedEntry(std::string_view name, bool& excludesDescendants) const;

    const std::string& homePath() const { return m_home; }

    // Whether an entry of the home folder's own top level, by its name, lies
    // below the home's Library prefix (with everything inside it).
    static bool isHomeLibraryName(std::string_view name);

    // Folder extensions (lower case) whose folders count as one item.
    static bool isBundleExtension(std::string_view extension);
    // A folder counts as a package when its lower-cased extension is a bundle extension.
    static bool isPackageName(std::string_view name);
    static const QStringList& bundleExtensions();
    static const QStringList& excludedPathPrefixes();
    static const QStringList& excludedComponentNames();

    // The home folder: $HOME, else the user database.
    static std::string currentHomePath();

private:
    bool hasSystemPrefix(std::string_view path, bool insideHome) const;
    bool isExcludedComponent(std::string_view component, bool insideHome) const;

    std::string m_home;
};
