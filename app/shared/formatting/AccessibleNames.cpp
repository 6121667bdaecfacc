#include "shared/formatting/AccessibleNames.h"

#include <QCoreApplication>

QString nameInPlace(const QString& name, const QString& place)
{
    // Substituted in one pass, so a "%2" inside a file name stays as it is.
    return QCoreApplication::translate("AccessibleNames", "%1 in %2").arg(name, place);
}
