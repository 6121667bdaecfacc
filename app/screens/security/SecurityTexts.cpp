#include "screens/security/SecurityTexts.h"

#include <QCoreApplication>

#include <array>
#include <utility>

namespace {

// Mac wording → Linux wording, each exactly as the section writes it.
constexpr std::array<std::pair<const char*, const char*>, 11> platformWords{{
    {"Protect your Mac", "Protect your Computer"},
    {"Your Mac is Protected", "Your Computer is Protected"},
    {"Check your Mac for all kinds of threats and vulnerabilities",
     "Check your computer for all kinds of threats and vulnerabilities"},
    {"Checking your Mac for all kinds of threats and vulnerabilities...",
     "Checking your computer for all kinds of threats and vulnerabilities..."},
    {"Please retry to ensure your Mac is fully checked for threats.",
     "Please retry to ensure your computer is fully checked for threats."},
    {"Harmful files detected. Move them to Quarantine to secure your Mac.",
     "Harmful files detected. Move them to Quarantine to secure your computer."},
    {"Quarantined by Gatekeeper", "Quarantined by the desktop"},
    // The diagnostics screen's advice names the tools of this system.
    {"If libraries fail to load in DMG:", "If libraries fail to load in the installed package:"},
    {"3. Run 'codesign -dvv <path>' to verify signatures", "3. Run 'sha256sum <path>' to verify the files"},
    {"4. Check Console.app for detailed error messages",
     "4. Check the journal ('journalctl --user') for detailed error messages"},
    {"5. See TROUBLESHOOTING_DMG_DYLIB_ISSUES.md for solutions",
     "5. See TROUBLESHOOTING_LIBRARY_ISSUES.md for solutions"},
}};

} // namespace

namespace SecurityTexts {

QString tr(const char* english)
{
    return QCoreApplication::translate("Security", english);
}

QString forThisPlatform(const QString& macText)
{
    for (const auto& [mac, linuxWording] : platformWords)
        if (macText == QLatin1String(mac))
            return QString::fromLatin1(linuxWording);
    return macText;
}

QString trPlatform(const char* macEnglish)
{
    const QString linuxText = forThisPlatform(QString::fromLatin1(macEnglish));
    return QCoreApplication::translate("Security", linuxText.toLatin1().constData());
}

} // namespace SecurityTexts
