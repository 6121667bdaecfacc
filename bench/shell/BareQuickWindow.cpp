#include "app/startup/StartupProbe.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

// The floor of the start-up benchmark: a Qt Quick window of the main
// window's size and colour, loaded the way the application loads its own,
// drawing nothing else.
int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Window
Window { width: 1202; height: 762; color: "#050F16"; title: "Bare" }
)");
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    StartupProbe::watch(window);
    window->show();
    return application.exec();
}
