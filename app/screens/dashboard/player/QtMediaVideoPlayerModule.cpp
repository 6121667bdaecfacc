/*
 * Makes the module's players: each createPlayer call builds a new QtMediaVideoPlayer that owns the
 * given host.
 */
#include "QtMediaVideoPlayerModule.h"

#include "QtMediaVideoPlayer.h"

std::unique_ptr<VideoPlayback> QtMediaVideoPlayerModule::createPlayer(const QUrl& clip, VideoPlayerHost host)
{
    return std::make_unique<QtMediaVideoPlayer>(clip, std::move(host));
}
