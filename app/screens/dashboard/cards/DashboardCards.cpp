/*
 * Imports the cards' static QML plugin and prepares an engine with the design system's setup.
 */
#include "DashboardCards.h"

#include "design/DesignSystem.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vuruvizid_DashboardCardsPlugin)

void DashboardCards::prepareEngine(QQmlEngine& engine)
{
    DesignSystem::prepareEngine(engine);
}
