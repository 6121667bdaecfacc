/*
 * Turns a folder path and an errno value into one log line. Mount points (EXDEV) and folders
 * replaced during the walk (ESTALE) get their own wording.
 */
#include "cleanup/WalkProblemText.h"

#include <cerrno>
#include <cstring>

QString walkProblemText(const std::string& path, int error)
{
    const QString folder = QString::fromUtf8(path.data(), qsizetype(path.size()));
    switch (error) {
    case EXDEV:
        return QStringLiteral("Did not enter %1: it is a mount point").arg(folder);
    case ESTALE:
        return QStringLiteral("Stopped walking %1: it was replaced while walked").arg(folder);
    default:
        // Any other code falls back to strerror's text, decoded from the local 8-bit encoding.
        return QStringLiteral("Could not walk %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(error)));
    }
}
