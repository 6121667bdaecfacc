#pragma once

#include <functional>

class QObject;

// The little a video circle asks of a player: show in a circle, go back
// to the first frame, play, pause and say when the clip has reached its end.
// The application plays through Qt Multimedia; tests use a fake.
class VideoPlayback {
public:
    using EndObserver = int;

    virtual ~VideoPlayback() = default;

    // Paints the pictures into `videoOutput` (a DashboardVideoStillFrame).
    virtual void showOn(QObject* videoOutput) = 0;
    // `videoOutput` is going away: the picture stops going there, unless
    // another item has taken it over meanwhile.
    virtual void stopShowingOn(QObject* videoOutput) = 0;
    virtual void seekToStart() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // `handler` runs on the main thread each time the clip reaches its end;
    // the player then stays on the last frame.
    virtual EndObserver addEndObserver(std::function<void()> handler) = 0;
    virtual void removeEndObserver(EndObserver observer) = 0;
};
