#pragma once

#include <QString>
#include <QStringList>

// The names of a file's extended attributes (listxattr); empty when it has
// none or they cannot be listed.
QStringList extendedAttributeNames(const QString& path);
