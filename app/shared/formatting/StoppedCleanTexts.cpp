/*
 * Builds the translated title and subtitle for an interrupted clean, inserting the reason, read as
 * UTF-8, into the subtitle's placeholder.
 */
#include "shared/formatting/StoppedCleanTexts.h"

#include <QCoreApplication>

StoppedCleanTexts StoppedCleanTexts::because(const std::string& reason)
{
    return {QCoreApplication::translate("StoppedClean", "Cleanup Interrupted"),
            QCoreApplication::translate("StoppedClean",
                                        "Not everything could be cleaned: %1. What is left is still listed; please "
                                        "try again")
                .arg(QString::fromStdString(reason))};
}
