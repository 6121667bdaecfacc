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
// and has the address. The opener may still find no browser to take it (it
// looks for one only once it runs, and exits with a non-zero status), and it
// may as well stay until the browser it started closes, so its verdict comes
// later: `whenNotOpened` runs on the caller's thread once the opener has
// ended with a failure, so that a screen can say at once that nothing opened.
class BrowserLauncher {
public:
    // Opens a web address: false when it could not be handed to an opener at
    // all; `whenNotOpened` runs later if the opener then fails.
    using UrlOpener = std::function<bool(const QUrl& address, const std::function<void()>& whenNotOpened)>;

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

    Outcome open(const QUrl& address, const std::function<void()>& whenNotOpened = {}) const;

    // For the screens, which only need to know whether the link opened.
    UrlOpener asUrlOpener() const;

private:
    QString m_opener;
};
