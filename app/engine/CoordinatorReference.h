#pragma once

#include "engine/contracts/EngineCoordinator.h"

#include <QObject>
#include <QPointer>

// An engine's non-owning link to its coordinator: the coordinator owns the
// engine, so the engine must not keep it alive. get() gives nothing once the
// coordinator's QObject is gone, and the engine then drops its reports.
class CoordinatorReference {
public:
    void set(EngineCoordinator* coordinator)
    {
        m_coordinator = coordinator;
        m_object = coordinator ? coordinator->coordinatorObject() : nullptr;
    }

    EngineCoordinator* get() const { return m_object ? m_coordinator : nullptr; }

private:
    EngineCoordinator* m_coordinator = nullptr;
    QPointer<QObject> m_object;
};
