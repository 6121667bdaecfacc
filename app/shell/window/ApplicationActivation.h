#pragma once

#include <QObject>

#include <functional>

// Runs a handler each time the application becomes active: when the user
// comes back to it from another application, not when focus moves between
// its own windows (the main window, the popover, a dialog). Qt reports the
// application's state; on X11 it is derived from whether any window of the
// application has focus, so moving focus among our windows keeps it active.
class ApplicationActivation : public QObject {
    Q_OBJECT

public:
    // Starts from the application's current state: the handler runs on the
    // next change into the active state.
    explicit ApplicationActivation(std::function<void()> onDidBecomeActive, QObject* parent = nullptr);

    // Qt's report of a new state; public so tests can play a sequence of states.
    void applicationStateChanged(Qt::ApplicationState state);

private:
    std::function<void()> m_onDidBecomeActive;
    bool m_active;
};
