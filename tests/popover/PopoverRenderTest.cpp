#include "MockStorageService.h"

#include "design/DesignSystem.h"
#include "performance/FileSystemService.h"
#include "performance/RAMOptimizingService.h"
#include "platform/ProcNetworkInterfaceReader.h"
#include "popover/MenuPopover.h"
#include "shared/time/TimeProvider.h"
#include "support/QtTestLoop.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickView>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The popover over the machine's own figures, drawn for real; each page is
// kept as screens/popover-<page>.png in the build folder.
class PopoverRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        history = std::make_unique<CPUHistoryStore>(40s);
        history->start();
        MenuPopover::Dependencies dependencies;
        dependencies.dashboard = MenuPopoverDashboardViewModel::Dependencies::system(&ram);
        dependencies.cpuHistory = history.get();
        dependencies.fileSystem = std::make_shared<FileSystemService>(std::make_shared<TimeProvider>());
        dependencies.network = std::make_shared<platform::ProcNetworkInterfaceReader>();
        dependencies.makeStorageService = [] {
            auto service = std::make_shared<MockStorageService>();
            service->completeScanNow();
            return service;
        };
        dependencies.openMainWindow = [this] { ++mainWindowOpened; };
        popover = std::make_unique<MenuPopover>(std::move(dependencies));

        DesignSystem::prepareEngine(*view.engine());
        QObject::connect(view.engine(), &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
            for (const auto& error : errors)
                warnings.append(error.toString());
        });
        view.setInitialProperties({{QStringLiteral("popover"), QVariant::fromValue(popover.get())}});
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Popover/MenuPopoverView.qml")));
        ASSERT_EQ(view.status(), QQuickView::Ready) << warnings.join('\n').toStdString();
        view.show();
    }

    void keep(const QString& page)
    {
        testsupport::processEventsFor(1500ms);
        const QImage picture = view.grabWindow();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.width(), 480);
        const QDir screens(qEnvironmentVariable("TEST_BINARY_DIR") + QStringLiteral("/screens"));
        QDir().mkpath(screens.path());
        EXPECT_TRUE(picture.save(screens.filePath(QStringLiteral("popover-") + page + QStringLiteral(".png"))));
    }

    void show(MenuPopoverRoute::Value route)
    {
        popover->coordinator()->navigate(MenuPopoverNavigationType::go(route));
        ASSERT_TRUE(testsupport::waitUntil([&] { return popover->coordinator()->shownPage() == route; }));
    }

    RAMOptimizingService ram;
    std::unique_ptr<CPUHistoryStore> history;
    std::unique_ptr<MenuPopover> popover;
    QQuickView view;
    QStringList warnings;
    int mainWindowOpened = 0;
};

TEST_F(PopoverRenderTest, EveryPage)
{
    // Two seconds of history and a first memory reading.
    testsupport::processEventsFor(2500ms);
    keep(QStringLiteral("dashboard"));
    show(MenuPopoverRoute::CpuDetails);
    keep(QStringLiteral("cpu"));
    EXPECT_FALSE(popover->cpuHistory()->points().empty());
    popover->coordinator()->navigate(MenuPopoverNavigationType::back());
    show(MenuPopoverRoute::MemoryDetails);
    keep(QStringLiteral("memory"));
    EXPECT_GT(popover->dashboard()->memoryConsumers()->count(), 0);
    popover->coordinator()->navigate(MenuPopoverNavigationType::back());
    show(MenuPopoverRoute::StorageDetails);
    ASSERT_NE(popover->storage(), nullptr);
    keep(QStringLiteral("storage"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

} // namespace
