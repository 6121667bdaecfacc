/*
 * Plays the dashboard's bundled clip, muted, through a single QMediaPlayer onto the video output
 * item that last called showOn. shared() creates the single instance on first call, after
 * chooseBackend has set the media backend. The constructor copies a qrc clip to a temporary native
 * file; when no existing file results, no player is made and every control call does nothing.
 * Handlers registered with addEndObserver run each time playback reaches the end.
 */
#include "QtMediaVideoPlayer.h"

#include "engine/logging/DashboardLogger.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QTemporaryFile>

QUrl QtMediaVideoPlayer::clipResource()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Dashboard/assets/ball.mp4"));
}

// Runs before the player is made, since the backend is read from the environment; a value already
// set is kept.
void QtMediaVideoPlayer::chooseBackend()
{
    // Qt 6.4's GStreamer backend needs plugins a plain desktop may lack.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

QtMediaVideoPlayer& QtMediaVideoPlayer::shared()
{
    chooseBackend();
    // Built once; later calls return the same player.
    static QtMediaVideoPlayer* player = new QtMediaVideoPlayer(clipResource());
    return *player;
}

QtMediaVideoPlayer::QtMediaVideoPlayer(const QUrl& clip, QObject* parent)
    : QObject(parent)
{
    QUrl source = clip;
    if (clip.scheme() == QLatin1String("qrc")) {
        // The FFmpeg backend of Qt 6.4 reads files, not resources: a private
        // copy lives as long as the player.
        const QString resource = QLatin1Char(':') + clip.path();
        // A null result means the copy failed; the source then stays empty and the clip is treated
        // as missing.
        m_localCopy.reset(QTemporaryFile::createNativeFile(resource));
        source = m_localCopy ? QUrl::fromLocalFile(m_localCopy->fileName()) : QUrl();
    }
    m_hasClip = source.isValid() && !source.isEmpty() && QFile::exists(source.toLocalFile());
    if (!m_hasClip) {
        DashboardLogger::viewModel().error(QStringLiteral("The dashboard's video is missing: ") + clip.toString());
        return;
    }
    // Player and audio output are children of this object and go with it.
    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    // The clip always plays silently.
    m_audio->setMuted(true);
    m_player->setAudioOutput(m_audio);
    m_player->setSource(source);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status != QMediaPlayer::EndOfMedia)
            return;
        // A copy: a handler may remove itself.
        const auto observers = m_endObservers;
        for (const auto& [id, handler] : observers)
            handler();
    });
}

QtMediaVideoPlayer::~QtMediaVideoPlayer() = default;

void QtMediaVideoPlayer::showOn(QObject* videoOutput)
{
    // Recorded even without a player, so stopShowingOn matches on it.
    m_output = videoOutput;
    if (m_player)
        m_player->setVideoOutput(videoOutput);
}

void QtMediaVideoPlayer::stopShowingOn(QObject* videoOutput)
{
    // The player would go on writing frames into the item's sink after the
    // item is gone.
    if (!m_player || m_output != videoOutput)
        return;
    m_output = nullptr;
    m_player->setVideoOutput(static_cast<QObject*>(nullptr));
}

void QtMediaVideoPlayer::seekToStart()
{
    // Rewinds to the first frame.
    if (m_player)
        m_player->setPosition(0);
}

void QtMediaVideoPlayer::play()
{
    if (m_player)
        m_player->play();
}

void QtMediaVideoPlayer::pause()
{
    if (m_player)
        m_player->pause();
}

VideoPlayback::EndObserver QtMediaVideoPlayer::addEndObserver(std::function<void()> handler)
{
    // Ids come from a counter that only grows, so a removed id is never handed out again.
    const EndObserver id = m_nextObserver++;
    m_endObservers.emplace(id, std::move(handler));
    return id;
}

void QtMediaVideoPlayer::removeEndObserver(EndObserver observer)
{
    // Erases by id; a handler removed during an end notification still runs in that notification,
    // since the loop walks a copy.
    m_endObservers.erase(observer);
}
