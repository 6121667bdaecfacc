#pragma once

#include "VideoPlayback.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QTemporaryFile;

// The dashboard's ball clip played with Qt Multimedia, muted: one player per
// process, made on first use and kept (every video circle plays through it).
// Qt 6.4's FFmpeg backend is chosen before the first player exists, since its
// GStreamer backend needs plugins a plain desktop may lack.
class QtMediaVideoPlayer final : public QObject, public VideoPlayback {
    Q_OBJECT

public:
    // The clip as the application ships it (a resource of the pages' module).
    static QUrl clipResource();
    // The player of the application.
    static QtMediaVideoPlayer& shared();
    // Chooses the FFmpeg backend unless the user chose one; due before the
    // first video item or player exists (either fixes the backend).
    static void chooseBackend();

    explicit QtMediaVideoPlayer(const QUrl& clip, QObject* parent = nullptr);
    ~QtMediaVideoPlayer() override;

    // Whether the clip could be opened; without it the circle stays black.
    bool hasClip() const { return m_hasClip; }

    void showOn(QObject* videoOutput) override;
    void stopShowingOn(QObject* videoOutput) override;
    void seekToStart() override;
    void play() override;
    void pause() override;
    EndObserver addEndObserver(std::function<void()> handler) override;
    void removeEndObserver(EndObserver observer) override;

private:
    std::unique_ptr<QTemporaryFile> m_localCopy;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QPointer<QObject> m_output;
    std::map<EndObserver, std::function<void()>> m_endObservers;
    EndObserver m_nextObserver = 1;
    bool m_hasClip = false;
};
