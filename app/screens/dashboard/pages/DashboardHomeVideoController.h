#pragma once

#include "DashboardVideoStillFrame.h"
#include "VideoPlayback.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The playback rules of the dashboard's video circle: on the home page the
// clip stands still on its first frame, shown as the still picture shipped
// beside the clip, so the home page (the first the window shows) starts no
// player and no decoder; on the scan page it plays from its start and loops
// without end; leaving the scan page stops the loop and goes back to the
// first frame. Every playing circle plays through the one shared player,
// made when the first one comes on screen, unless a test gives it another.
// Main thread.
class DashboardHomeVideoController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DashboardHomeVideoController::VideoState state READ state WRITE setState NOTIFY stateChanged)
    // The item the playing clip's pictures are painted into (a DashboardVideoStillFrame).
    Q_PROPERTY(QObject* videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
    // The item the clip's still first picture goes to.
    Q_PROPERTY(DashboardVideoStillFrame* stillOutput READ stillOutput WRITE setStillOutput NOTIFY stillOutputChanged)
    // True once the player's view has come on screen.
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged)

public:
    enum class VideoState { Home, Scan };
    Q_ENUM(VideoState)

    explicit DashboardHomeVideoController(QObject* parent = nullptr);
    ~DashboardHomeVideoController() override;

    // The player to drive; the application's shared one when none is given.
    void setPlayer(VideoPlayback* player) { m_player = player; }

    VideoState state() const { return m_state; }
    void setState(VideoState state);
    QObject* videoOutput() const { return m_videoOutput; }
    void setVideoOutput(QObject* output);
    DashboardVideoStillFrame* stillOutput() const { return m_stillOutput; }
    void setStillOutput(DashboardVideoStillFrame* output);
    bool isReady() const { return m_isReady; }
    bool hasEndObserver() const { return m_endObserver.has_value(); }

    // The player's view came on screen / left it.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();

signals:
    void stateChanged();
    void videoOutputChanged();
    void stillOutputChanged();
    void isReadyChanged();

private:
    VideoPlayback& player();
    bool playsClip() const { return m_state == VideoState::Scan; }
    void updatePlayback();
    void startLoop();
    void stopLoop();
    void removeEndObserver();

    VideoPlayback* m_player = nullptr;
    VideoState m_state = VideoState::Home;
    QPointer<QObject> m_videoOutput;
    QPointer<DashboardVideoStillFrame> m_stillOutput;
    bool m_isReady = false;
    std::optional<VideoPlayback::EndObserver> m_endObserver;
};
