#pragma once

#include "shared/model/LaunchAgent.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

// Pictures the Performance page shows beside startup items and processes,
// from the desktop's icon theme. Needs a GUI application object.
namespace StartupItemIcons {

// The icon of the agent's program (the theme icon named after it, else the
// icon of its file type), else the icon of the unit file's type. Always an
// image of `size`, transparent when the theme has nothing.
QImage launchAgentIcon(const LaunchAgent& agent, QSize size);

// The theme icon named after the process's executable (/proc/PID/exe), or
// none when there is no such process or the theme has no icon for it.
std::optional<QImage> processIcon(int32_t pid, QSize size, const QString& procRoot = QStringLiteral("/proc"));

} // namespace StartupItemIcons
