/*
 * Loads the design gallery QML into an engine that collects every warning and hands it a sample
 * details view model, then grabs the shown window once events have run for a fixed time. load must
 * come before window, settledImage or item can return anything, and each of them finds the window
 * as the engine's first root object.
 */
#include "GalleryScene.h"

#include "design/DSColor.h"
#include "design/DesignSystem.h"
#include "design/DetailsPopoverVM.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vuruvizid_DesignGalleryPlugin)

namespace {

void spinEventLoop(int milliseconds)
{
    // Runs events for the whole span, whatever arrives: each round handles events for up to 16 ms,
    // then sleeps 4 ms so the loop does not spin idle.
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
        QThread::msleep(4);
    }
}

} // namespace

GalleryScene::GalleryScene()
{
    DesignSystem::prepareEngine(m_engine);
    // Connected before load, so warnings raised while the gallery is being created are kept too.
    QObject::connect(&m_engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            m_warnings.append(error.toString());
    });
    m_details = std::make_unique<DetailsPopoverVM>(
        DashboardComponentStatus::Warning,
        QStringLiteral("Startup items slow down every start of your computer. Review them and switch off "
                       "the ones you do not need right after signing in."),
        [](const QColor& highlight) {
            return QStringLiteral("You have <font color=\"%1\">7 startup items</font> that open every time "
                                  "you sign in")
                .arg(highlight.name(QColor::HexRgb));
        },
        [](DSColor::ColorScheme scheme) { return DSColor::color(DSColor::Text::Warning, scheme); });
}

GalleryScene::~GalleryScene() = default;

bool GalleryScene::load()
{
    // Set before load, so the root object is created with detailsSample already pointing at the
    // view model this scene owns.
    m_engine.setInitialProperties({{QStringLiteral("detailsSample"), QVariant::fromValue(m_details.get())}});
    m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/DesignGallery/Gallery.qml")));
    return window() != nullptr;
}

QQuickWindow* GalleryScene::window() const
{
    const auto roots = m_engine.rootObjects();
    // Null when nothing loaded or when the first root object is not a window.
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

QImage GalleryScene::settledImage()
{
    QQuickWindow* shown = window();
    if (!shown)
        return {};
    shown->show();
    shown->requestActivate();
    // Hover and press looks animate in over at most 0.3 s; images load asynchronously.
    spinEventLoop(1200);
    return shown->grabWindow();
}

QQuickItem* GalleryScene::item(const QString& objectName) const
{
    QQuickWindow* shown = window();
    return shown ? findItem(shown->contentItem(), objectName) : nullptr;
}

// Walks the visual tree, which holds repeated and re-parented items as well.
QQuickItem* GalleryScene::findItem(QQuickItem* root, const QString& objectName)
{
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, objectName))
            return found;
    return nullptr;
}
