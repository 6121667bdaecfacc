#pragma once

#include "VideoPlayback.h"

#include <QImage>
#include <QMetaObject>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>
#include <memory>

class QObject;

// What the application lends a player made in the video player module: the
// module links Qt Multimedia and nothing of the application.
struct VideoPlayerHost {
    // Paints `picture` into `output`, an item the player was told to show on.
    std::function<void(QObject* output, const QImage& picture)> showPicture;
    // Calls `handler` on each tick of the decoration clock, while `context`
    // lives or until the connection is broken.
    std::function<QMetaObject::Connection(QObject* context, std::function<void()> handler)> connectToTicks;
    // Writes a fault to the application's log.
    std::function<void(const QString& message)> reportError;
};

// The video player module (vuruvizid-video-player.so), loaded with
// QPluginLoader when the clip first plays: Qt Multimedia and the dozen
// libraries only it needs stay out of the application's start-up.
class VideoPlayerModule {
public:
    virtual ~VideoPlayerModule() = default;

    // A muted player of `clip`; without a clip it plays nothing and its
    // circles stay as they are.
    virtual std::unique_ptr<VideoPlayback> createPlayer(const QUrl& clip, VideoPlayerHost host) = 0;
};

#define VideoPlayerModule_iid "com.vuruvizid.Vuruvizid.VideoPlayerModule/1.0"
Q_DECLARE_INTERFACE(VideoPlayerModule, VideoPlayerModule_iid)
