/*
 * Lists extended attribute names with listxattr, first asking for the size needed and then filling
 * a buffer of that size.
 */
#include "platform/ExtendedAttributes.h"

#include <QFile>

#include <sys/xattr.h>

#include <vector>

QStringList extendedAttributeNames(const QString& path)
{
    const QByteArray nativePath = QFile::encodeName(path);
    const ssize_t size = ::listxattr(nativePath.constData(), nullptr, 0);
    if (size < 1)
        return {};
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    const ssize_t filled = ::listxattr(nativePath.constData(), buffer.data(), buffer.size());
    if (filled < 0)
        return {};
    QStringList names;
    // The list holds NUL-terminated names; the empty piece after the final NUL is dropped.
    for (const QByteArray& piece : QByteArray(buffer.data(), filled).split('\0')) {
        if (!piece.isEmpty())
            names.append(QString::fromUtf8(piece));
    }
    return names;
}
