/*
 * Looks up a Cleanup text in the Linux wording table first, then translates the result in the
 * "Cleanup" context.
 */
#include "CleanupTexts.h"

#include "shared/formatting/LinuxWording.h"

#include <QCoreApplication>

namespace CleanupTexts {

QString shown(const QString& text)
{
    // The Linux counterpart, not the original text, is the key given to the translation lookup.
    const QByteArray key = onLinux(text).toUtf8();
    return QCoreApplication::translate("Cleanup", key.constData());
}

} // namespace CleanupTexts
