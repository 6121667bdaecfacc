#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace testsupport {

// A fresh home folder for one test: HOME and the XDG folders point inside a
// temporary directory until the object goes away, then the old values return.
// The directory lives under /tmp, outside every prefix the home walk excludes.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    QString path() const;
    // An absolute path below the home; parent folders are created.
    QString filePath(const QString& relative) const;
    // Writes `contents` to `relative` below the home, creating folders.
    QString writeFile(const QString& relative, const QByteArray& contents) const;

private:
    void setVariable(const char* name, const QByteArray& value);

    QTemporaryDir m_directory;
    std::map<QByteArray, std::optional<QByteArray>> m_previous;
};

} // namespace testsupport
