/*
 * Builds a card asset's qrc SVG URL; an empty name gives an empty QUrl.
 */
#include "CardAssets.h"

namespace dashboardcards {

QUrl cardImage(const QString& name)
{
    if (name.isEmpty())
        return {};
    return QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/DashboardCards/assets/") + name + QStringLiteral(".svg"));
}

} // namespace dashboardcards
