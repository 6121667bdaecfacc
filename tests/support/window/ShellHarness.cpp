#include "support/window/ShellHarness.h"

#include "design/FocusKeeper.h"
#include "shell/sidebar/SidebarViewModel.h"

#include <QPointer>
#include <QTest>
#include <QtQuickTest/QtQuickTest>

#include <utility>

ShellHarness::ShellHarness(Terms terms)
{
    // No session bus: a fresh home's keyring would wait for a person to
    // answer its prompt, so the keychain keeps its secrets in memory.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath(QStringLiteral("no-session-bus")).toUtf8());
    if (terms == Terms::Accepted)
        UserDefaults::standard().setValue(TermsGateModel::acceptedVersionKey, TermsGateModel::currentTermsVersion);
    AppConfiguration configuration = AppConfiguration::builtIn();
    configuration.set(QStringLiteral("ACCOUNTSURL"), QStringLiteral("http://127.0.0.1:9"));
    configuration.set(QStringLiteral("MYACCOUNTURL"), QStringLiteral("https://my.example.test/account"));
    application = std::make_unique<Vuruvizid>(configuration, std::make_shared<FakeNotificationCenter>());
    // The Cleanup section is in every window the tests open; the others
    // join where a test installs them.
    cleanupSection = install(makeCleanupSection());
}

bool ShellHarness::show()
{
    if (!application->showMainWindow())
        return false;
    // The sidebar's buttons are incubated one by one, in no set order (a slow
    // build, under the sanitizers, makes the last one first): wait for each.
    bool shown = testsupport::waitUntil([this] { return window()->isExposed(); });
    // Until the terms are accepted the window makes the sheet alone.
    if (application->terms()->isPresented())
        return shown && waitForItem(QStringLiteral("termsGate")) != nullptr;
    const int buttons = application->sidebar()->rowCount();
    for (int index = 0; shown && index < buttons; ++index)
        shown = waitForItem(QStringLiteral("sidebarItem%1").arg(index)) != nullptr;
    testsupport::processEventsFor(std::chrono::milliseconds(100));
    return shown;
}

namespace {

// Whether no loader above `item` is still making what holds it.
bool isWhole(QQuickItem* item)
{
    for (QQuickItem* above = item->parentItem(); above; above = above->parentItem()) {
        if (FocusKeeper::isLoading(above))
            return false;
    }
    return true;
}

} // namespace

QQuickItem* ShellHarness::waitForItem(const QString& name) const
{
    // A loader puts what it makes asynchronously into the window before its
    // bindings have values: a page read then shows none of its state.
    QQuickItem* found = nullptr;
    const bool whole = testsupport::waitUntil([&] {
        found = item(name);
        return found && isWhole(found);
    });
    return whole ? found : nullptr;
}

void clickWhenSettled(QQuickWindow& window, QQuickItem* item, QPointF at)
{
    ASSERT_NE(item, nullptr);
    const QPointer<QQuickItem> target(item);
    const auto place = [&] {
        return target->mapToScene(at.x() < 0 ? QPointF(target->width() / 2, target->height() / 2) : at);
    };
    // A page made asynchronously is in the window before it is whole, and
    // takes no input until it is: the click waits for it.
    // Then still for three looks in a row, with no layout pending: a loaded
    // renderer can take longer than one look over a frame of a page that
    // slides in, and a layout not yet done leaves the item where it was made.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !target || isWhole(target); }))
        << "the page of the item was never made whole";
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&window, testsupport::patienceMs())) << "the window's layout never settled";
    QPointF settled = target ? place() : QPointF();
    int stillLooks = 0;
    testsupport::waitUntil([&] {
        testsupport::processEventsFor(std::chrono::milliseconds(50));
        if (!target)
            return true;
        const QPointF now = place();
        const bool still = std::exchange(settled, now) == now && !QQuickTest::qIsPolishScheduled(&window);
        stillLooks = still ? stillLooks + 1 : 0;
        return stillLooks == 3;
    });
    ASSERT_TRUE(target) << "the item went away before the click";
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, settled.toPoint());
}

QQuickItem* ShellHarness::find(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = find(child, name))
            return found;
    }
    return nullptr;
}
