/*
 * Maps an alert kind to its four translated texts; each getter of the QML singleton calls
 * textsFor() and takes one field.
 */
#include "screens/security/SecurityConfirmation.h"

#include "screens/security/SecurityTexts.h"

using SecurityTexts::tr;

SecurityConfirmation::Texts SecurityConfirmation::textsFor(const QString& kind)
{
    // Here the title and the confirm button share one text; restore and cancelScan word them
    // differently.
    if (kind == QLatin1String("quarantine"))
        return {tr("Move to Quarantine"),
                tr("Safely isolates the threat in a secure, locked vault to prevent harm while allowing you to review, "
                   "delete, or trust it at a later time."),
                tr("Move to Quarantine"), tr("Cancel")};
    if (kind == QLatin1String("delete"))
        return {tr("Delete Permanently"),
                tr("Removes the selected file immediately; please be aware that hidden related threats may still remain "
                   "on your system and require further cleaning."),
                tr("Delete Permanently"), tr("Cancel")};
    if (kind == QLatin1String("disinfect"))
        return {tr("Disinfect & Restore"),
                tr("Strips the malicious code from the file to attempt to return it to its original, healthy state "
                   "without deleting the file itself."),
                tr("Disinfect & Restore"), tr("Cancel")};
    if (kind == QLatin1String("restore"))
        return {tr("Restore to Original Location?"),
                tr("This will move the file out of Quarantine and back to its original folder. Only proceed if you are "
                   "certain the file is safe, as it will be active on your system again."),
                tr("Restore"), tr("Cancel")};
    // Leaving a scan asks a yes/no question instead of naming an action.
    if (kind == QLatin1String("cancelScan"))
        return {tr("Protection Incomplete"), tr("Leaving now will clear your current scan progress. Are you sure?"),
                tr("Yes"), tr("No")};
    // An unknown kind, or one with different case, gets four empty strings, so every getter
    // returns an empty QString.
    return {};
}
