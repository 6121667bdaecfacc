#pragma once

#include "screens/dashboard/DashboardHomeViewModel.h"
#include "screens/dashboard/DashboardViewModel.h"

#include <QObject>
#include <QtQml/qqml.h>

// The section's view models live in libraries without Qt Quick (the headless
// driver runs them); the pages' QML knows them by these names. The shared
// view model's name comes from Vuruvizid.DashboardCards, whose presenter
// takes it too.

struct DashboardViewModelForeign {
    Q_GADGET
    QML_FOREIGN(DashboardViewModel)
    QML_NAMED_ELEMENT(DashboardViewModel)
    QML_UNCREATABLE("Built by the application")
};

struct DashboardHomeViewModelForeign {
    Q_GADGET
    QML_FOREIGN(DashboardHomeViewModel)
    QML_NAMED_ELEMENT(DashboardHomeViewModel)
    QML_UNCREATABLE("Built by the section's composition root")
};
