/*
 * Gives a test its own home. It creates a temporary directory and points HOME and the XDG
 * variables into it through setVariable, which records each variable's earlier value the first
 * time it is set. The destructor restores or unsets every recorded variable. The QTemporaryDir
 * member is destroyed after that and removes the directory.
 */
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <stdexcept>

namespace testsupport {

TemporaryHome::TemporaryHome()
    : m_directory(QDir::tempPath() + QStringLiteral("/vuruvizid-home-XXXXXX"))
{
    if (!m_directory.isValid())
        throw std::runtime_error("cannot create a temporary home");
    // Encoded to local bytes, since setenv takes a C string.
    const QByteArray home = QFile::encodeName(m_directory.path());
    setVariable("HOME", home);
    setVariable("XDG_CONFIG_HOME", home + "/.config");
    setVariable("XDG_DATA_HOME", home + "/.local/share");
    setVariable("XDG_CACHE_HOME", home + "/.cache");
    setVariable("XDG_STATE_HOME", home + "/.local/state");
    // The machine's own autostart entries stay out of a test's session.
    setVariable("XDG_CONFIG_DIRS", home + "/etc-xdg");
    // Only the config, data and cache folders are created; the state and etc-xdg folders are not.
    QDir(m_directory.path()).mkpath(QStringLiteral(".config"));
    QDir(m_directory.path()).mkpath(QStringLiteral(".local/share"));
    QDir(m_directory.path()).mkpath(QStringLiteral(".cache"));
}

TemporaryHome::~TemporaryHome()
{
    // A variable that had no value before is unset rather than set to empty.
    for (const auto& [name, value] : m_previous) {
        if (value)
            ::setenv(name.constData(), value->constData(), 1);
        else
            ::unsetenv(name.constData());
    }
}

QString TemporaryHome::path() const
{
    return m_directory.path();
}

QString TemporaryHome::filePath(const QString& relative) const
{
    const QString absolute = m_directory.filePath(relative);
    // For example, "a/b/c.txt" creates <home>/a/b and returns the file's absolute path without
    // creating the file.
    QDir().mkpath(QFileInfo(absolute).absolutePath());
    return absolute;
}

QString TemporaryHome::writeFile(const QString& relative, const QByteArray& contents) const
{
    const QString absolute = filePath(relative);
    QFile file(absolute);
    // Truncate replaces an earlier file; a short write throws.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        throw std::runtime_error("cannot write test file " + absolute.toStdString());
    return absolute;
}

void TemporaryHome::setVariable(const char* name, const QByteArray& value)
{
    // Only the first call for a name records it, so a name set twice is restored to its value from
    // before the object, not to the value in between.
    if (!m_previous.count(name)) {
        const char* old = std::getenv(name);
        m_previous[name] = old ? std::optional<QByteArray>(old) : std::nullopt;
    }
    ::setenv(name, value.constData(), 1);
}

} // namespace testsupport
