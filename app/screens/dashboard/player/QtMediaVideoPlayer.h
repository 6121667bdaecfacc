#pragma once

#include "screens/dashboard/pages/VideoPlayerModule.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>

#include <functional>
#include <map>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QTemporaryFile;
class QVideoSink;

// The dashboard's ball clip played with Qt Multimedia, muted. The application
// makes one, through the video player module, and keeps it (every video
// circle plays through it). Qt 6.4's FFmpeg backend is chosen before the
// first player exists, since its GStreamer backend needs plugins a plain
// desktop may lack.
//
// The decoder draws into a sink of the player's own, never into an item's:
// frames reach whichever circle is shown, on the main thread, only while it
// exists. (Qt 6.4's FFmpeg decoder kept drawing into the sink of the first
// video item it was given, and wrote into its freed sink from the decoder's
// thread once that item's page was gone.)
//
// A circle shows the pictures as the still first picture is shown, painted
// into a circle (the host's showPicture), not through a video item masked
// to the circle: the mask drew the video into a layer of its own, and a layer
// whose content changes makes the window draw a second frame after the one
// that shows the change. A decoded picture waits for the next tick of the
// decoration clock, so the window draws it in the frame it draws for the
// spinner beside it anyway.
class QtMediaVideoPlayer final : public QObject, public VideoPlayback {
    Q_OBJECT

public:
    // Chooses the FFmpeg backend unless the user chose one; due before the
    // first player exists (it fixes the backend).
    static void chooseBackend();

    QtMediaVideoPlayer(const QUrl& clip, VideoPlayerHost host, QObject* parent = nullptr);
    ~QtMediaVideoPlayer() override;

    // Whether the clip could be opened; without it the circles keep what they show.
    bool hasClip() const { return m_hasClip; }

    void showOn(QObject* videoOutput) override;
    void stopShowingOn(QObject* videoOutput) override;
    void seekToStart() override;
    void play() override;
    void pause() override;
    EndObserver addEndObserver(std::function<void()> handler) override;
    void removeEndObserver(EndObserver observer) override;

private:
    void receiveFrame(const QVideoFrame& frame);
    void showWaitingFrame();
    void setOutput(QObject* output);

    std::unique_ptr<QTemporaryFile> m_localCopy;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    // The decoder's only sink; it lives as long as the player.
    QVideoSink* m_sink = nullptr;
    VideoPlayerHost m_host;
    QPointer<QObject> m_output;
    // The newest decoded picture, until the clock's next tick shows it.
    QVideoFrame m_waitingFrame;
    QMetaObject::Connection m_ticks;
    std::map<EndObserver, std::function<void()>> m_endObservers;
    EndObserver m_nextObserver = 1;
    bool m_hasClip = false;
};
