#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// The window harness's rule that no QML warning is ever printed: every
// warning a QML file causes (a binding loop, a TypeError or ReferenceError
// from a binding, a warning of a Qt Quick type naming its file, Qt Quick's
// own complaints and a failed connection or disconnection) is recorded
// as it is printed, and fails the test that was running when it came, at the
// test's end, so what the window prints while it closes counts too. What
// comes outside any test fails its test suite, or the whole run.
//
// Installed once by the tests' main() for every Qt test; messages are still
// printed as before.
class QmlWarningWatch {
public:
    // Installs the message handler and the test listener.
    static void install();
    // Whether a message is a QML warning, by its origin or its text.
    static bool isQmlWarning(QtMsgType type, const char* category, const char* file, const QString& message);
    // Whether a warning is Qt Quick's own, which names no QML file.
    static bool isQtQuickWarning(const QByteArray& category, const QString& message);
    // The warnings recorded since the last call, which forgets them.
    static QStringList takeWarnings();
};

} // namespace testsupport
