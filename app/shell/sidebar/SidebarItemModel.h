#pragma once

#include "shared/navigation/Route.h"

#include <QString>
#include <QUuid>

// One button of the sidebar.
struct SidebarItemModel {
    QUuid id;
    QString title;
    // Base name of the icon; the active look adds "_hover".
    QString icon;
    Route route;

    bool operator==(const SidebarItemModel& other) const = default;
};
