#include "design/DesignSystem.h"

#include "design/DSFont.h"
#include "design/KeyHoldTracker.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The module is a static plugin; importing it here keeps it linked into every
// program that prepares an engine for the design system.
Q_IMPORT_QML_PLUGIN(Vuruvizid_DesignPlugin)

void DesignSystem::prepareEngine(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    applyApplicationFont();
    KeyHoldTracker::install();
}

void DesignSystem::applyApplicationFont()
{
    QGuiApplication::setFont(DSFont::systemFont(DSFont::bodySize));
}
