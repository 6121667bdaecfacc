#pragma once

#include "VideoPlayback.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// The dashboard's ball clip: where it ships, its first picture (shown still
// without a player) and the one player every video circle plays it through.
class DashboardClip {
public:
    // The clip as the application ships it (a resource of the pages' module).
    static QUrl resource();
    // The clip's first picture, shipped beside it: the still circle shows it
    // without a player, so no decoder runs until the clip plays.
    static QImage firstPicture();
    // The application's player, made on first use from the video player
    // module (the first of moduleLocations() that loads) and kept.
    static VideoPlayback& player();
    // A player of the clip from the first module at `locations` that loads.
    // Should none load, the fault is logged and a player that plays nothing
    // stands in: the circles keep their still picture.
    static std::unique_ptr<VideoPlayback> loadPlayer(const QStringList& locations);
    // Where the video player module is looked for: beside the installed
    // application, then where this build puts it.
    static QStringList moduleLocations();
};
