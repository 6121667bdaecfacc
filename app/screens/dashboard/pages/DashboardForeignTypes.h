#pragma once

#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "screens/dashboard/DashboardHomeViewModel.h"
#include "screens/dashboard/DashboardViewModel.h"

#include <QObject>
#include <QtQml/qqml.h>

// The section's view models live in libraries without Qt Quick (the headless
// driver runs them); the pages' QML knows them by these names.

struct DashboardViewModelForeign {
    Q_GADGET
    QML_FOREIGN(DashboardViewModel)
    QML_NAMED_ELEMENT(DashboardViewModel)
    QML_UNCREATABLE("Built by the application")
};

struct DashboardSharedViewModelForeign {
    Q_GADGET
    QML_FOREIGN(DashboardSharedViewModel)
    QML_NAMED_ELEMENT(DashboardSharedViewModel)
    QML_UNCREATABLE("Built by the section's composition root")
};

struct DashboardHomeViewModelForeign {
    Q_GADGET
    QML_FOREIGN(DashboardHomeViewModel)
    QML_NAMED_ELEMENT(DashboardHomeViewModel)
    QML_UNCREATABLE("Built by the section's composition root")
};
