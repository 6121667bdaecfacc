#include "account/SignInRedirectChannel.h"
#include "app/Vuruvizid.h"
#include "design/DesignSystem.h"
#include "notifications/ScheduledNotificationCenter.h"
#include "platform/dbus/FreedesktopNotifications.h"
#include "screens/cleanup/CleanupSectionInstaller.h"
#include "screens/dashboard/pages/DashboardSectionInstaller.h"
#include "screens/performance/PerformanceSectionInstaller.h"
#include "screens/security/SecuritySectionInstaller.h"
#include "shared/configuration/AppConfiguration.h"
#include "shared/configuration/StartupConfigurationError.h"
#include "shared/logging/AppLogger.h"
#include "shell/window/WindowSettleWatch.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <cstdio>

#include <malloc.h>

namespace {

// Lets the content be made and the animations and pictures settle (the
// window has drawn nothing new for a while), then writes the main window to
// `file`. Making the content is as slow as the machine is busy, so its bound
// is generous, and a window still being made when it passes is an error,
// never a picture of half a window. Animations run on the clock and end in
// a few seconds; a made window that keeps moving is written as it stands.
int writeScreenshot(Vuruvizid& application, const QString& file)
{
    QQuickWindow* window = application.mainWindow();
    if (!window) {
        std::fprintf(stderr, "vuruvizid: there is no main window to write\n");
        return 1;
    }
    using namespace std::chrono_literals;
    constexpr auto makingBound = 5min;
    WindowSettleWatch settling(*window);
    if (!settling.waitUntilContentMade(makingBound)) {
        std::fprintf(stderr, "vuruvizid: the main window was still being made after %lld s; nothing written\n",
                     static_cast<long long>(std::chrono::seconds(makingBound).count()));
        return 1;
    }
    settling.waitUntilSettled(20s);
    if (!window->grabWindow().save(file)) {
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
    // glibc gives each thread that allocates its own arena, and the arenas
    // of the many short-lived workers (the thread pool, the renderer's) keep
    // their pages: two arenas hold a desktop application's allocations with
    // less resident memory and no measurable loss of speed.
    mallopt(M_ARENA_MAX, 2);
    // Small pictures (the icons, at most 60 pixels square) share one texture,
    // the scene graph's atlas, which is made whole on first use: 512 pixels
    // square holds every icon of the application at a quarter of the default
    // atlas's memory. A size set in the environment is kept.
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "512");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }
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

    // Started by the desktop with a sign-in redirect: the running instance
    // waits for it, so hand it over and leave.
    if (!parser.positionalArguments().isEmpty()) {
        const QUrl redirect = QUrl(parser.positionalArguments().constFirst(), QUrl::StrictMode);
        if (SignInRedirectChannel::forward(redirect))
            return 0;
        std::fprintf(stderr, "vuruvizid: no running instance is waiting for a sign-in\n");
    }

    auto presenter = std::make_shared<platform::FreedesktopNotifications>();
    auto notificationCenter =
        std::make_shared<ScheduledNotificationCenter>(presenter, ScheduledNotificationCenter::defaultScheduleFile());
    std::unique_ptr<Vuruvizid> application;
    try {
        application = std::make_unique<Vuruvizid>(AppConfiguration::main(), notificationCenter);
    } catch (const StartupConfigurationError& error) {
        AppLogger(QStringLiteral("Vuruvizid")).critical(error.line());
        std::fprintf(stderr, "vuruvizid: %s\n", qPrintable(error.line()));
        return 2;
    }
    // The main window's sections, in the sidebar's order.
    std::unique_ptr<SectionInstaller> sections[] = {
        makeDashboardSection(),
        makeCleanupSection(),
        makePerformanceSection(),
        makeSecuritySection(),
    };
    for (std::unique_ptr<SectionInstaller>& section : sections)
        application->install(std::move(section));
    // With a tray icon the application lives on when its window closes.
    QApplication::setQuitOnLastWindowClosed(!application->hasTray());
    if (!application->showMainWindow()) {
        std::fprintf(stderr, "vuruvizid: the main window could not be created\n");
        for (const QString& warning : application->qmlWarnings())
            std::fprintf(stderr, "%s\n", qPrintable(warning));
        return 1;
    }
    notificationCenter->start();
    if (parser.isSet(screenshot))
        return writeScreenshot(*application, parser.value(screenshot));
    return app.exec();
}
