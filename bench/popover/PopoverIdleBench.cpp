// Processor time of the popover's live figures over an idle period: first
// with the popover open on its dashboard, then closed (its monitors keep
// running, as in the application). Prints both as a share of one processor.
//
//   popover_idle_bench [SECONDS]

#include "design/DesignSystem.h"
#include "performance/FileSystemService.h"
#include "performance/RAMOptimizingService.h"
#include "platform/ProcNetworkInterfaceReader.h"
#include "popover/MenuPopover.h"
#include "shared/time/TimeProvider.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

// Processor time used by all threads of this process, in seconds.
double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the event loop for the given seconds, ended by a single-shot quit. The result is processor
// seconds over wall seconds × 100, so 0.3 s over 30 s gives 1.0 %; with several busy threads it
// can exceed 100.
double busyShare(QGuiApplication& application, int seconds)
{
    const double cpuBefore = processSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    QTimer::singleShot(std::chrono::seconds(seconds), &application, &QCoreApplication::quit);
    application.exec();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    return (processSeconds() - cpuBefore) / wall * 100.0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    // A value below 1, or one atoi cannot read (which gives 0), becomes 1 second.
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;

    RAMOptimizingService ram;
    CPUHistoryStore history(std::chrono::seconds(40));
    history.start();
    MenuPopover::Dependencies dependencies;
    dependencies.dashboard = MenuPopoverDashboardViewModel::Dependencies::system(&ram);
    dependencies.cpuHistory = &history;
    dependencies.fileSystem = std::make_shared<FileSystemService>(std::make_shared<TimeProvider>());
    dependencies.network = std::make_shared<platform::ProcNetworkInterfaceReader>();
    MenuPopover popover(std::move(dependencies));

    QQuickView view;
    DesignSystem::prepareEngine(*view.engine());
    view.setInitialProperties({{QStringLiteral("popover"), QVariant::fromValue(&popover)}});
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Popover/MenuPopoverView.qml")));
    // Anything but Ready, whether an error or a load still in progress, ends the run before
    // measuring.
    if (view.status() != QQuickView::Ready)
        return 1;
    view.show();
    // Let the first frames and animations settle before measuring.
    busyShare(application, 3);
    const double open = busyShare(application, seconds);
    view.hide();
    // This 2-second run after hiding lets the change settle; its result is discarded.
    busyShare(application, 2);
    const double closed = busyShare(application, seconds);
    std::printf("popover open on its dashboard: %.2f %% of one processor over %d s\n", open, seconds);
    std::printf("popover closed:                %.2f %% of one processor over %d s\n", closed, seconds);
    return 0;
}
