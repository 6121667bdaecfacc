#pragma once

#include "engine/viewmodel/DashboardSharedViewModel.h"

#include <QObject>
#include <QtQml/qqml.h>

// The dashboard's shared view model lives in the engine, a library without Qt
// Quick. The cards' presenter takes it as a typed property, so its QML name is
// registered here, in the lowest module that needs it; the pages import it
// from this module.
struct DashboardSharedViewModelForeign {
    Q_GADGET
    QML_FOREIGN(DashboardSharedViewModel)
    QML_NAMED_ELEMENT(DashboardSharedViewModel)
    QML_UNCREATABLE("Built by the section's composition root")
};
