#pragma once

#include "screens/dashboard/pages/VideoPlayback.h"

#include <QImage>
#include <QStringList>

#include <functional>
#include <map>
#include <utility>
#include <vector>

// Records what the video circle asks of its player, one word per call
// ("seek", "play", "pause", "show"), lets a test end the clip, and hands
// over the first picture when the test says the clip has decoded it.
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
    void requestFirstPicture(PictureHandler handler) override
    {
        if (!firstPicture.isNull())
            handler(firstPicture);
        else
            pictureRequests.push_back(std::move(handler));
    }

    // The clip reached its end.
    void reachEnd()
    {
        const auto current = observers;
        for (const auto& [id, handler] : current)
            handler();
    }

    // The clip's first picture is decoded.
    void decodeFirstPicture(const QImage& picture)
    {
        firstPicture = picture;
        const auto requests = std::exchange(pictureRequests, {});
        for (const PictureHandler& handler : requests)
            handler(picture);
    }

    QImage firstPicture;
    std::vector<PictureHandler> pictureRequests;

private:
    EndObserver m_next = 1;
};
