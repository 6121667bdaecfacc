#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Hands a web address to the desktop's opener (xdg-open), which shows it in
// the user's browser. Every link of the application and the sign-in page go
// through here rather than QDesktopServices::openUrl: when no browser can be
// found, Qt prints a warning that holds the whole address, and a sign-in
// address carries the PKCE challenge and the state. The address is never
// logged here, and the opener's own output, which may repeat it, is
// discarded.
//
// The launch does not wait for the browser: `started` means the opener runs
// and has the address; what the user sees after that is the desktop's.
class BrowserLauncher {
public:
    enum class Outcome {
        started,
        // No opener on the PATH (or the configured one is not executable).
        noOpener,
        // An address without a scheme, which the opener would take for a file name.
        notAnAddress,
        // The opener was found but could not be started.
        notStarted,
    };

    static inline const QString defaultOpener = QStringLiteral("xdg-open");
    // What a screen says under a link that did not open.
    static inline const QString notOpenedText = QStringLiteral("No web browser could open the page.");

    // `opener`: a program name looked up on the PATH, or an absolute path.
    explicit BrowserLauncher(QString opener = defaultOpener);

    Outcome open(const QUrl& address) const;

    // For the screens, which only need to know whether the link opened.
    std::function<bool(const QUrl&)> asUrlOpener() const;

private:
    QString m_opener;
};
