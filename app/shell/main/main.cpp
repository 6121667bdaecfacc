/*
 * Starts the application: parses the command line, builds the notification center and the
 * application object, shows the main window and runs the event loop. An unusable configuration
 * exits with 2 and a main window that cannot be created exits with 1. With --screenshot the window
 * is captured after a settling pause instead of running the loop, exiting with 0, with 3 when QML
 * reported warnings, or with 1 when the image could not be written.
 */
#include "design/DesignSystem.h"
#include "platform/FreedesktopNotifications.h"
#include "shared/configuration/AppConfiguration.h"
#include "shared/logging/AppLogger.h"
#include "shell/Vuruvizid.h"
#include "shell/context/StartupConfigurationError.h"
#include "shell/notifications/ScheduledNotificationCenter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

// Lets animations and pictures settle, then writes the main window to `file`.
int writeScreenshot(Vuruvizid& application, const QString& file)
{
    // Pumps events for 2.5 seconds in 16 ms slices with 4 ms sleeps, outside the event loop, so
    // animations and pictures can finish.
    QDeadlineTimer deadline(2500);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
        QThread::msleep(4);
    }
    QQuickWindow* window = application.mainWindow();
    // grabWindow renders the scene as it now stands; a missing window and a failed save give the
    // same message.
    if (!window || !window->grabWindow().save(file)) {
        std::fprintf(stderr, "vuruvizid: cannot write %s\n", qPrintable(file));
        return 1;
    }
    for (const QString& warning : application.qmlWarnings())
        std::fprintf(stderr, "QML warning: %s\n", qPrintable(warning));
    return application.qmlWarnings().isEmpty() ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vuruvizid"));
    QCoreApplication::setApplicationName(QStringLiteral("Vuruvizid"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vuruvizid.Vuruvizid"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Write the settled main window to <file> and quit."),
                                        QStringLiteral("file"));
    parser.addOption(screenshot);
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("A sign-in redirect address."));
    parser.process(app);

    auto presenter = std::make_shared<platform::FreedesktopNotifications>();
    auto notificationCenter =
        std::make_shared<ScheduledNotificationCenter>(presenter, ScheduledNotificationCenter::defaultScheduleFile());
    // Held in a unique_ptr so the constructor can run inside the try while the object lives on
    // after it.
    std::unique_ptr<Vuruvizid> application;
    try {
        application = std::make_unique<Vuruvizid>(AppConfiguration::main(), notificationCenter);
    } catch (const StartupConfigurationError& error) {
        AppLogger(QStringLiteral("Vuruvizid")).critical(error.line());
        std::fprintf(stderr, "vuruvizid: %s\n", qPrintable(error.line()));
        return 2;
    }
    // With a tray icon the application lives on when its window closes.
    QApplication::setQuitOnLastWindowClosed(!application->hasTray());
    if (!application->showMainWindow()) {
        std::fprintf(stderr, "vuruvizid: the main window could not be created\n");
        for (const QString& warning : application->qmlWarnings())
            std::fprintf(stderr, "%s\n", qPrintable(warning));
        return 1;
    }
    // Started only after the main window exists, so a failed start returns before any scheduled
    // notification runs.
    notificationCenter->start();
    if (parser.isSet(screenshot))
        return writeScreenshot(*application, parser.value(screenshot));
    return app.exec();
}
