#pragma once

#include "screens/dashboard/pages/VideoPlayback.h"

#include <QStringList>

#include <functional>
#include <map>
#include <utility>

// Records what the video circle asks of its player, one word per call
// ("seek", "play", "pause", "show", "hide"), and lets a test end the clip.
class FakeVideoPlayback : public VideoPlayback {
public:
    QStringList calls;
    std::map<EndObserver, std::function<void()>> observers;

    void showOn(QObject*) override { calls << QStringLiteral("show"); }
    void stopShowingOn(QObject*) override { calls << QStringLiteral("hide"); }
    void seekToStart() override { calls << QStringLiteral("seek"); }
    void play() override { calls << QStringLiteral("play"); }
    void pause() override { calls << QStringLiteral("pause"); }
    EndObserver addEndObserver(std::function<void()> handler) override
    {
        const EndObserver id = m_next++;
        observers.emplace(id, std::move(handler));
        return id;
    }
    void removeEndObserver(EndObserver observer) override { observers.erase(observer); }

    // The clip reached its end.
    void reachEnd()
    {
        const auto current = observers;
        for (const auto& [id, handler] : current)
            handler();
    }

private:
    EndObserver m_next = 1;
};
