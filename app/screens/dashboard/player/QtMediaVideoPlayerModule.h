#pragma once

#include "screens/dashboard/pages/VideoPlayerModule.h"

#include <QObject>

// The video player module's entry: QPluginLoader makes one instance of it.
class QtMediaVideoPlayerModule final : public QObject, public VideoPlayerModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VideoPlayerModule_iid)
    Q_INTERFACES(VideoPlayerModule)

public:
    std::unique_ptr<VideoPlayback> createPlayer(const QUrl& clip, VideoPlayerHost host) override;
};
