#pragma once

#include <QString>
#include <QUrl>

namespace dashboardcards {

// The cards' own pictures (backgrounds, status and row icons), SVG files
// named after the asset in this module's resources.
QUrl cardImage(const QString& name);

} // namespace dashboardcards
