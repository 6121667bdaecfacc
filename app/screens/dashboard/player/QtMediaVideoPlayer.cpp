#include "QtMediaVideoPlayer.h"

#include "VideoPicture.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QTemporaryFile>
#include <QVideoFrame>
#include <QVideoSink>

#include <utility>

void QtMediaVideoPlayer::chooseBackend()
{
    // Qt 6.4's GStreamer backend needs plugins a plain desktop may lack.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

QtMediaVideoPlayer::QtMediaVideoPlayer(const QUrl& clip, VideoPlayerHost host, QObject* parent)
    : QObject(parent)
    , m_host(std::move(host))
{
    QUrl source = clip;
    if (clip.scheme() == QLatin1String("qrc")) {
        // The FFmpeg backend of Qt 6.4 reads files, not resources: a private
        // copy lives as long as the player.
        const QString resource = QLatin1Char(':') + clip.path();
        m_localCopy.reset(QTemporaryFile::createNativeFile(resource));
        source = m_localCopy ? QUrl::fromLocalFile(m_localCopy->fileName()) : QUrl();
    }
    m_hasClip = source.isValid() && !source.isEmpty() && QFile::exists(source.toLocalFile());
    if (!m_hasClip) {
        m_host.reportError(QStringLiteral("The dashboard's video is missing: ") + clip.toString());
        return;
    }
    chooseBackend();
    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    m_audio->setMuted(true);
    m_player->setAudioOutput(m_audio);
    m_sink = new QVideoSink(this);
    // The sink is told of each frame on the decoder's thread; the frame is
    // handled on this one.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &QtMediaVideoPlayer::receiveFrame, Qt::QueuedConnection);
    m_player->setVideoSink(m_sink);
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

QtMediaVideoPlayer::~QtMediaVideoPlayer()
{
    // The decoder's threads end with the player, before its sink goes.
    delete m_player;
}

void QtMediaVideoPlayer::showOn(QObject* videoOutput)
{
    setOutput(videoOutput);
    // A new circle starts on the picture the player stands on, not on black.
    if (!m_output || !m_sink)
        return;
    const QVideoFrame current = m_sink->videoFrame();
    if (current.isValid())
        m_waitingFrame = current;
    showWaitingFrame();
}

void QtMediaVideoPlayer::stopShowingOn(QObject* videoOutput)
{
    if (m_output == videoOutput)
        setOutput(nullptr);
}

void QtMediaVideoPlayer::setOutput(QObject* output)
{
    m_output = output;
    m_waitingFrame = {};
    // The clock ticks for the pictures only while a circle shows them.
    disconnect(m_ticks);
    m_ticks = {};
    if (output)
        m_ticks = m_host.connectToTicks(this, [this] { showWaitingFrame(); });
}

void QtMediaVideoPlayer::seekToStart()
{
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
    const EndObserver id = m_nextObserver++;
    m_endObservers.emplace(id, std::move(handler));
    return id;
}

void QtMediaVideoPlayer::removeEndObserver(EndObserver observer)
{
    m_endObservers.erase(observer);
}

void QtMediaVideoPlayer::receiveFrame(const QVideoFrame& frame)
{
    // A picture still waiting is dropped for the newer one.
    if (frame.isValid() && m_output)
        m_waitingFrame = frame;
}

void QtMediaVideoPlayer::showWaitingFrame()
{
    if (!m_waitingFrame.isValid() || !m_output)
        return;
    m_host.showPicture(m_output, videoPictureOf(std::exchange(m_waitingFrame, QVideoFrame())));
}
