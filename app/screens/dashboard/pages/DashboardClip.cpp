/*
 * Provides the dashboard's clip: its resource URL, its first picture and one shared player. The
 * player is made on first use by loading a video plugin from a list of locations, with host
 * callbacks for showing pictures, clock ticks and error logging. When no location yields the
 * module, a player that does nothing takes its place.
 */
#include "DashboardClip.h"

#include "DashboardVideoStillFrame.h"
#include "VideoPlayerModule.h"

#include "design/DecorationClock.h"
#include "engine/logging/DashboardLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace {

// Stands in when the module cannot be loaded.
class NoVideoPlayback final : public VideoPlayback {
public:
    void showOn(QObject*) override {}
    void stopShowingOn(QObject*) override {}
    void seekToStart() override {}
    void play() override {}
    void pause() override {}
    // Hands out increasing observer ids, though no observer is ever called.
    EndObserver addEndObserver(std::function<void()>) override { return m_next++; }
    void removeEndObserver(EndObserver) override {}

private:
    EndObserver m_next = 1;
};

VideoPlayerHost applicationHost()
{
    VideoPlayerHost host;
    // Pictures reach only outputs that are DashboardVideoStillFrame objects; any other output is
    // ignored.
    host.showPicture = [](QObject* output, const QImage& picture) {
        if (auto* frame = qobject_cast<DashboardVideoStillFrame*>(output))
            frame->setPicture(picture);
    };
    host.connectToTicks = [](QObject* context, std::function<void()> handler) {
        // The handler runs on each tick of the shared decoration clock, and Qt drops the
        // connection when the context object is destroyed.
        return QObject::connect(&DecorationClock::shared(), &DecorationClock::ticked, context, std::move(handler));
    };
    host.reportError = [](const QString& message) { DashboardLogger::viewModel().error(message); };
    return host;
}

VideoPlayerModule* loadModule(const QStringList& locations)
{
    QStringList faults;
    // Locations are tried in order and the first that provides the module wins; each failure is
    // recorded for a single combined log line.
    for (const QString& location : locations) {
        if (!QFileInfo::exists(location)) {
            faults << location + QStringLiteral(": no such file");
            continue;
        }
        // The loader stays: the module's code runs as long as its player.
        auto* loader = new QPluginLoader(location, QCoreApplication::instance());
        if (auto* module = qobject_cast<VideoPlayerModule*>(loader->instance()))
            return module;
        // A library that loaded but is not the module is reported as such; otherwise the loader's
        // own error message is kept.
        faults << (loader->isLoaded() ? location + QStringLiteral(": not the video player module")
                                      : loader->errorString());
        loader->unload();
        delete loader;
    }
    DashboardLogger::viewModel().error(QStringLiteral("The dashboard's video player could not be loaded: ")
                                       + faults.join(QStringLiteral("; ")));
    return nullptr;
}

} // namespace

QUrl DashboardClip::resource()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Dashboard/assets/ball.mp4"));
}

QImage DashboardClip::firstPicture()
{
    // Loaded once and then returned as a copy of one implicitly shared QImage.
    static const QImage picture(QStringLiteral(":/qt/qml/Vuruvizid/Dashboard/assets/ball_first_picture.png"));
    return picture;
}

QStringList DashboardClip::moduleLocations()
{
    const QString name = QStringLiteral(VURUVIZID_VIDEO_PLAYER_MODULE_NAME);
    // Next to the running binary first, then in the build directory.
    return {QDir(QCoreApplication::applicationDirPath())
                .filePath(QStringLiteral(VURUVIZID_VIDEO_PLAYER_MODULE_FROM_BINARY_DIR) + u'/' + name),
            QStringLiteral(VURUVIZID_VIDEO_PLAYER_MODULE_BUILD_DIR) + u'/' + name};
}

VideoPlayback& DashboardClip::player()
{
    // Created on the first call and released from its unique_ptr, so it is never destroyed at
    // exit.
    static VideoPlayback* const player = loadPlayer(moduleLocations()).release();
    return *player;
}

std::unique_ptr<VideoPlayback> DashboardClip::loadPlayer(const QStringList& locations)
{
    if (VideoPlayerModule* module = loadModule(locations))
        return module->createPlayer(resource(), applicationHost());
    // Without the module, a player that does nothing is returned.
    return std::make_unique<NoVideoPlayback>();
}
