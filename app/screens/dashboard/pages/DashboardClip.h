#pragma once

#include "VideoPlayback.h"

#include <QImage>
#include <QString>
#include <QUrl>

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
    // module and kept. Should the module not load, the fault is logged and a
    // player that plays nothing stands in: the circles keep their still picture.
    static VideoPlayback& player();
    // Where the video player module is looked for: beside the installed
    // application, then where this build puts it.
    static QStringList moduleLocations();
};
