/*
 * Decides by byte comparison which paths the home walks leave out and which folders count as
 * packages. isExcluded applies the whole test to a path: system prefixes through hasSystemPrefix,
 * the home's Library text prefix, excluded component names, a .car suffix and a hidden last name.
 * isExcludedEntry repeats only the name tests for one walk entry, and isPackageName matches a
 * bundle extension ignoring ASCII case. The home path is kept without trailing slashes so prefix
 * and length arithmetic on it stays exact.
 */
#include "cleanup/ScanExclusions.h"

#include "platform/FileTreeWalker.h"
#include "platform/HomeFolder.h"

#include <QFile>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// substr clamps to the text's length, so a text shorter than the prefix just compares unequal.
bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The walks ask these of every entry they meet: plain byte tables, so that
// no name is converted or copied on the way.
constexpr std::string_view bundleExtensionTable[] = {
    "app", "utm", "vmwarevm", "pvm", "photoslibrary", "band", "fcpbundle", "dvdproj",
    "imovielibrary", "sparsebundle", "plugin", "kext", "bundle", "framework", "xcarchive", "playground"};

constexpr std::string_view excludedComponentTable[] = {
    "node_modules", ".git", "Pods", "DerivedData", "build", ".idea", ".vscode",
    ".svn", "__pycache__", "venv", "dist", "out", ".cache", "Assets.xcassets"};

template<std::size_t count>
QStringList listOf(const std::string_view (&table)[count])
{
    QStringList list;
    for (const std::string_view text : table)
        list.append(QString::fromLatin1(text.data(), qsizetype(text.size())));
    return list;
}

// Exact, case-sensitive match: "Build" is not "build".
template<std::size_t count>
bool containsName(const std::string_view (&table)[count], std::string_view name)
{
    return std::find(std::begin(table), std::end(table), name) != std::end(table);
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Only `text` is lowered, so `lowered` must already be lower case: "APP" matches "app", but
// nothing matches "App".
bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lowered)
{
    return text.size() == lowered.size()
        && std::equal(text.begin(), text.end(), lowered.begin(), [](char a, char b) { return lowerAscii(a) == b; });
}

} // namespace

ScanExclusions::ScanExclusions(std::string homePath)
    : m_home(std::move(homePath))
{
    // Trailing slashes are dropped but a lone "/" stays: "/home/u//" becomes "/home/u".
    while (m_home.size() > 1 && m_home.back() == '/')
        m_home.pop_back();
}

const QStringList& ScanExclusions::bundleExtensions()
{
    static const QStringList extensions = listOf(bundleExtensionTable);
    return extensions;
}

const QStringList& ScanExclusions::excludedPathPrefixes()
{
    static const QStringList prefixes = {
        "/System", "/Volumes", "/private", "/cores", "/dev", "/bin", "/sbin", "/usr", "/var", "/Library",
        "/Network", "/.Trash", "/tmp", "/Applications/Xcode.app",
        // Linux system trees that a walk must never enter.
        "/proc", "/sys", "/run", "/snap", "/boot", "/mnt", "/media"};
    return prefixes;
}

const QStringList& ScanExclusions::excludedComponentNames()
{
    static const QStringList names = listOf(excludedComponentTable);
    return names;
}

bool ScanExclusions::isBundleExtension(std::string_view extension)
{
    return std::any_of(std::begin(bundleExtensionTable), std::end(bundleExtensionTable),
                       [extension](std::string_view known) { return equalsIgnoringAsciiCase(extension, known); });
}

bool ScanExclusions::isPackageName(std::string_view name)
{
    // The last dot decides: "Foo.APP" gives "APP", a match; "Foo." gives an empty extension, no
    // match; a name whose only dot is its first character is hidden, not a package.
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    return isBundleExtension(name.substr(dot + 1));
}

bool ScanExclusions::isExcludedComponent(std::string_view component, bool insideHome) const
{
    // "Library" is excluded by name only inside the home; elsewhere a folder of that name is
    // walked unless a system prefix covers it.
    if (insideHome && component == "Library")
        return true;
    if (containsName(excludedComponentTable, component))
        return true;
    return endsWith(component, ".xcassets");
}

bool ScanExclusions::isExcludedEntry(std::string_view name, bool& excludesDescendants) const
{
    // Every entry is judged as inside the home. Hidden and .car entries are excluded themselves
    // but leave excludesDescendants false.
    excludesDescendants = isExcludedComponent(name, true);
    if (excludesDescendants)
        return true;
    return endsWith(name, ".car") || (!name.empty() && name.front() == '.');
}

bool ScanExclusions::hasSystemPrefix(std::string_view path, bool insideHome) const
{
    for (const QString& prefix : excludedPathPrefixes()) {
        // Each prefix is converted to UTF-8 on every call, for a byte comparison against the path.
        const QByteArray bytes = prefix.toUtf8();
        const std::string_view system(bytes.constData(), size_t(bytes.size()));
        if (!startsWith(path, system))
            continue;
        // A home that itself lies below a system folder (/tmp/..., /var/lib/...)
        // is still walked; a system folder below the home (a home of "/") never is.
        if (insideHome && startsWith(m_home, system))
            continue;
        return true;
    }
    return false;
}

bool ScanExclusions::isHomeLibraryName(std::string_view name)
{
    return startsWith(name, "Library");
}

bool ScanExclusions::isExcluded(std::string_view path) const
{
    // With home "/home/u": "/home/u/LibraryOld/a" is excluded by the Library prefix,
    // "/home/u/proj/node_modules/x" by a component, and "/home/u/proj/.env" by its hidden last
    // name.
    const bool insideHome = platform::isPathInside(path, m_home);
    if (hasSystemPrefix(path, insideHome))
        return true;
    // The home's Library is a plain text prefix too: ~/LibraryOld goes with it.
    if (insideHome && path.size() > m_home.size()) {
        // For a home of "/" there is no separator to skip, so `below` starts right after the first
        // character.
        const std::string_view below = path.substr(m_home == "/" ? 1 : m_home.size() + 1);
        if (isHomeLibraryName(below))
            return true;
    }
    // Inside home only the components below it are judged: a home folder that
    // happens to sit below a folder named "build" is still walked.
    std::string_view rest = insideHome ? path.substr(std::min(path.size(), m_home.size())) : path;
    size_t start = 0;
    // `<=` lets the last component, the one with no slash after it, be tested; empty components
    // from a leading, doubled or trailing slash are skipped.
    while (start <= rest.size()) {
        const size_t slash = rest.find('/', start);
        const std::string_view component =
            rest.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!component.empty() && isExcludedComponent(component, insideHome))
            return true;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    if (endsWith(path, ".car"))
        return true;
    const size_t lastSlash = path.find_last_of('/');
    const std::string_view last = lastSlash == std::string_view::npos ? path : path.substr(lastSlash + 1);
    return !last.empty() && last.front() == '.';
}

bool ScanExclusions::isExcluded(const QString& path) const
{
    // encodeName gives the bytes the file system uses for the name, so the byte tests match paths
    // as the walks see them.
    const QByteArray bytes = QFile::encodeName(path);
    return isExcluded(std::string_view(bytes.constData(), size_t(bytes.size())));
}

std::string ScanExclusions::currentHomePath()
{
    return platform::homeFolderPath();
}
