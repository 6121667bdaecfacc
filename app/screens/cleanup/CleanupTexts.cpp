#include "CleanupTexts.h"

#include <QCoreApplication>

namespace CleanupTexts {

const std::vector<std::pair<QString, QString>>& linuxReplacements()
{
    static const std::vector<std::pair<QString, QString>> table{
        {QStringLiteral("Ready to Clean Your Mac?"), QStringLiteral("Ready to Clean Your Computer?")},
        {QStringLiteral("Scan your Mac for junk, large, old files and duplicates to free up valuable disk space"),
         QStringLiteral("Scan your computer for junk, large, old files and duplicates to free up valuable disk space")},
        {QStringLiteral("Everything’s ready. You can Optimize your Mac now!"),
         QStringLiteral("Everything’s ready. You can Optimize your computer now!")},
        {QStringLiteral("Everything’s ready. You can Clean your Mac now!"),
         QStringLiteral("Everything’s ready. You can Clean your computer now!")},
        {QStringLiteral("Your Mac is Clean and Organized"), QStringLiteral("Your Computer is Clean and Organized")},
        {QStringLiteral("Try again to check your Mac’s status."),
         QStringLiteral("Try again to check your computer’s status.")},
        {QStringLiteral("We encountered an error while fixing your Mac. Please try again later."),
         QStringLiteral("We encountered an error while fixing your computer. Please try again later.")},
        {QStringLiteral("Review Large & Old Files to free up space\nand keep your Mac\noptimized."),
         QStringLiteral("Review Large & Old Files to free up space\nand keep your computer\noptimized.")},
        // Linux has no Full Disk Access switch: what the application needs is
        // to read the home folder, which the desktop's settings cannot grant.
        {QStringLiteral("Full Disk Access Required"), QStringLiteral("Home Folder Access Required")},
        {QStringLiteral("The app needs Full Disk Access in Settings and a bookmark for your Home folder to scan and "
                        "clean files."),
         QStringLiteral("The app needs read access to your Home folder and a bookmark for it to scan and clean "
                        "files.")},
        {QStringLiteral("Waiting for Full Disk Access"), QStringLiteral("Waiting for Home Folder Access")},
    };
    return table;
}

QString shown(const QString& text)
{
    QString linux = text;
    for (const auto& [original, replacement] : linuxReplacements()) {
        if (original == text) {
            linux = replacement;
            break;
        }
    }
    const QByteArray key = linux.toUtf8();
    return QCoreApplication::translate("Cleanup", key.constData());
}

} // namespace CleanupTexts
