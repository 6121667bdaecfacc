#pragma once

class QQmlEngine;

// Makes the result cards' QML module available to an engine. Calling it is
// also what keeps the module's static plugin linked in.
class DashboardCards {
public:
    static void prepareEngine(QQmlEngine& engine);
};
