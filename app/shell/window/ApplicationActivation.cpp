/*
 * Remembers whether the application was active and runs the handler only on a change from inactive
 * to active.
 */
#include "shell/window/ApplicationActivation.h"

#include <QGuiApplication>

ApplicationActivation::ApplicationActivation(std::function<void()> onDidBecomeActive, QObject* parent)
    : QObject(parent)
    , m_onDidBecomeActive(std::move(onDidBecomeActive))
    , m_active(QGuiApplication::applicationState() == Qt::ApplicationActive)
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ApplicationActivation::applicationStateChanged);
}

void ApplicationActivation::applicationStateChanged(Qt::ApplicationState state)
{
    const bool active = state == Qt::ApplicationActive;
    // A repeated active report, or a change between two inactive states, runs nothing.
    const bool becameActive = active && !m_active;
    m_active = active;
    if (becameActive && m_onDidBecomeActive)
        m_onDidBecomeActive();
}
