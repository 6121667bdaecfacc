// The account corner drawn for real (OpenGL on a virtual X server, so the
// card's shadow is drawn) in each state the page shows; the pictures stay
// as screens/account-<state>.png in the build folder.
#include "design/DesignSystem.h"
#include "platform/BrowserLauncher.h"

#include "AccountPageFixture.h"
#include "support/QtTestLoop.h"
#include "support/window/Pictures.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrlQuery>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vuruvizid_AccountPlugin)

namespace {

// Used for both the root item and the window, so the picture is exactly this size.
constexpr QSize pictureSize(420, 360);

class AccountRender : public AccountPage {
protected:
    // Shows the avatar with its open card over the window's dark backdrop.
    void show(AccountViewModel& viewModel)
    {
        // Each call makes a new view, replacing any earlier one along with its engine.
        m_view = std::make_unique<QQuickView>();
        DesignSystem::prepareEngine(*m_view->engine());
        // Every QML warning is collected, and render and the tests expect the list to stay empty.
        QObject::connect(m_view->engine(), &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                m_warnings.append(error.toString());
        });
        QQmlComponent component(m_view->engine());
        // The inline page sets its required model property at creation; the URL gives the
        // component a base address and a name to show in errors.
        component.setData(R"(
import QtQuick
import Vuruvizid.Account
Rectangle {
    id: host
    required property AccountViewModel model
    gradient: Gradient {
        GradientStop { position: 0; color: "#0C2A2B" }
        GradientStop { position: 1; color: "#030D0E" }
    }
    AccountView {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 20
        viewModel: host.model
        presentLoginView: true
    }
}
)",
                          QUrl(QStringLiteral("qrc:/render/AccountRender.qml")));
        // qobject_cast gives null when the created root is not a QQuickItem, and m_root then takes
        // ownership of the item.
        m_root.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&viewModel)}})));
        if (!m_root) {
            // A non-fatal failure, so show returns with m_root null and render checks that before
            // drawing.
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        m_root->setSize(pictureSize);
        // Parenting to the content item, rather than loading a source into the view, keeps the
        // caller's view model as the page's model.
        m_root->setParentItem(m_view->contentItem());
        m_view->resize(pictureSize);
        m_view->show();
        // Waits until the window is exposed, since nothing is drawn before then.
        testsupport::waitUntil([&] { return m_view->isExposed(); });
    }

    // Draws the page and keeps the picture as screens/account-<state>.png.
    QImage render(AccountViewModel& viewModel, const QString& state)
    {
        show(viewModel);
        if (!m_root)
            return {};
        // Runs 600 ms of events before the picture is taken.
        testsupport::processEventsFor(std::chrono::milliseconds(600));
        QImage picture = testsupport::keepPicture(*m_view, QStringLiteral("account-") + state);
        EXPECT_TRUE(m_warnings.isEmpty()) << qPrintable(m_warnings.join('\n'));
        // The page goes before the caller's view model does.
        m_root.reset();
        m_view.reset();
        return picture;
    }

    // The item of that name the user can see now, or null.
    QQuickItem* seen(const char* name) const
    {
        QQuickItem* item = find(m_root.get(), QLatin1String(name));
        // Only an item that is visible and not fully transparent counts as seen.
        return item && item->isVisible() && item->opacity() > 0 ? item : nullptr;
    }
    static QQuickItem* find(QQuickItem* item, QLatin1String name)
    {
        // A depth-first search that checks the item itself before its children and returns the
        // first match, or null for a null start.
        if (!item || item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }
    void click(const char* name)
    {
        QQuickItem* item = seen(name);
        // An assertion inside a void helper returns from click only, so the test goes on after a
        // failure.
        ASSERT_TRUE(item) << name;
        // Clicks the item's centre, mapped into scene coordinates so that it lands inside the
        // window.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // A page kept on screen by the test outlives neither of these.
    std::unique_ptr<UserManager> m_manager;
    // Members are destroyed in reverse order of declaration, so m_root and m_view go before
    // m_viewModel and m_manager.
    std::unique_ptr<AccountViewModel> m_viewModel;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<QQuickItem> m_root;
    QStringList m_warnings;
};

TEST_F(AccountRender, SignedOut)
{
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    // Firing the debounce lets the view model settle into its signed-out state.
    debounce().fire();
    ASSERT_EQ(viewModel->state(), AccountViewModel::State::signedOut);
    EXPECT_FALSE(render(*viewModel, QStringLiteral("signed-out")).isNull());
}

TEST_F(AccountRender, SigningIn)
{
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    // Authorizing before the debounce fires leaves the view model busy.
    manager->authorize();
    debounce().fire();
    ASSERT_TRUE(viewModel->isBusy());
    EXPECT_FALSE(render(*viewModel, QStringLiteral("signing-in")).isNull());
}

TEST_F(AccountRender, SignedIn)
{
    signedInWithStoredProfile();
    // Fetches wait for a release that never comes, so the stored profile is what the page shows.
    api->holdReplies = true;
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    ASSERT_EQ(viewModel->state(), AccountViewModel::State::signedIn);
    EXPECT_FALSE(render(*viewModel, QStringLiteral("signed-in")).isNull());
}

TEST_F(AccountRender, Failed)
{
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    debounce().fire();
    viewModel->markFailed();
    EXPECT_FALSE(render(*viewModel, QStringLiteral("failed")).isNull());
}

// No browser took the sign-in address: the failure card says so under its title.
TEST_F(AccountRender, FailedWithoutABrowser)
{
    browserOpens = false;
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    debounce().fire();
    viewModel->signIn();
    // The failure arrives through the event loop, so the test waits for the card instead of
    // checking it straight away.
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewModel->card() == QStringLiteral("failed"); }));
    ASSERT_EQ(viewModel->linkProblem(), QStringLiteral("No web browser could open the page."));
    EXPECT_FALSE(render(*viewModel, QStringLiteral("failed-no-browser")).isNull());
}

} // namespace

namespace {

// Tests in this block keep the page in members so they can click on it while it is on screen.
TEST_F(AccountRender, AFailedSignInShowsTheFailureCardUncoveredAtOnce)
{
    browserOpens = false;
    m_manager = makeManager();
    m_viewModel = makeViewModel(*m_manager);
    debounce().fire();
    // show rather than render, so the page stays up for the clicks.
    show(*m_viewModel);
    click("signInButton");
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen("retryButton"); }));
    // Only the manager's opener ran, once, even though no browser took the address.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(seen("busyOverlay"));
    EXPECT_TRUE(m_warnings.isEmpty()) << qPrintable(m_warnings.join('\n'));
}

TEST_F(AccountRender, TheTimeOutUncoversTheFailureCardAndRetryOpensTheSignInAgain)
{
    m_manager = makeManager();
    m_viewModel = makeViewModel(*m_manager);
    debounce().fire();
    show(*m_viewModel);
    click("signInButton");
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }));
    // The second debounce, after the opening, is what brings up the busy overlay.
    debounce().fire();
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen("busyOverlay"); }));
    ASSERT_TRUE(timeout().isActive()) << "the page on screen runs the time-out";
    timeout().fire();
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen("retryButton") && !seen("busyOverlay"); }));

    // QUrlQuery reads the query of the first sign-in address, and the retry has to send a
    // different state value.
    const QString firstState = QUrlQuery(opened.back()).queryItemValue(QStringLiteral("state"));
    click("retryButton");
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 2; }));
    EXPECT_NE(QUrlQuery(opened.back()).queryItemValue(QStringLiteral("state")), firstState);
    EXPECT_TRUE(m_manager->isPresentingAuthenticationUI());
    debounce().fire();
    // After the retry's debounce, the busy overlay and the sign-in button are both visible again.
    EXPECT_TRUE(testsupport::waitUntil([&] { return seen("busyOverlay") && seen("signInButton"); }));
    EXPECT_TRUE(m_warnings.isEmpty()) << qPrintable(m_warnings.join('\n'));
}

TEST_F(AccountRender, ALinkNoBrowserCouldOpenIsSaidOnTheCard)
{
    signedInWithStoredProfile();
    api->holdReplies = true;
    // With a signed-in profile and no browser, the link on the card fails through the view model's
    // own opener.
    browserOpens = false;
    m_manager = makeManager();
    m_viewModel = makeViewModel(*m_manager);
    show(*m_viewModel);
    EXPECT_FALSE(seen("linkProblem"));
    click("myAccountLink");
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen("linkProblem"); }));
    EXPECT_EQ(seen("linkProblem")->property("text").toString(), BrowserLauncher::notOpenedText);
    // The opening went to the view model's opener and not to the manager's.
    EXPECT_EQ(portalOpened.size(), 1u);
    EXPECT_TRUE(m_warnings.isEmpty()) << qPrintable(m_warnings.join('\n'));
}

} // namespace
