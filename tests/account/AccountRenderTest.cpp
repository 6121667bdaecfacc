// The account corner drawn for real (OpenGL on a virtual X server, so the
// card's shadow is drawn) in each state the page shows; the pictures stay
// as screens/account-<state>.png in the build folder.
#include "design/DesignSystem.h"

#include "AccountPageFixture.h"
#include "support/QtTestLoop.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vuruvizid_AccountPlugin)

namespace {

constexpr QSize pictureSize(420, 360);

class AccountRender : public AccountPage {
protected:
    // Draws the avatar with its open card over the window's dark backdrop.
    QImage render(AccountViewModel& viewModel, const QString& state)
    {
        QQuickView view;
        DesignSystem::prepareEngine(*view.engine());
        QStringList warnings;
        QObject::connect(view.engine(), &QQmlEngine::warnings, [&](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                warnings.append(error.toString());
        });
        QQmlComponent component(view.engine());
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
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&viewModel)}})));
        if (!root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return {};
        }
        root->setSize(pictureSize);
        root->setParentItem(view.contentItem());
        view.resize(pictureSize);
        view.show();
        testsupport::waitUntil([&] { return view.isExposed(); });
        testsupport::processEventsFor(std::chrono::milliseconds(600));
        QImage picture = view.grabWindow();
        const QDir screens(qEnvironmentVariable("TEST_BINARY_DIR") + QStringLiteral("/screens"));
        QDir().mkpath(screens.path());
        EXPECT_TRUE(picture.save(screens.filePath(QStringLiteral("account-") + state + QStringLiteral(".png"))));
        EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
        return picture;
    }
};

TEST_F(AccountRender, SignedOut)
{
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    debounce().fire();
    ASSERT_EQ(viewModel->state(), AccountViewModel::State::signedOut);
    EXPECT_FALSE(render(*viewModel, QStringLiteral("signed-out")).isNull());
}

TEST_F(AccountRender, SigningIn)
{
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    manager->authorize();
    debounce().fire();
    ASSERT_TRUE(viewModel->isBusy());
    EXPECT_FALSE(render(*viewModel, QStringLiteral("signing-in")).isNull());
}

TEST_F(AccountRender, SignedIn)
{
    signedInWithStoredProfile();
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

} // namespace
