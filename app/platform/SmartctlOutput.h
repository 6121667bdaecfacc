#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Reads the health verdict from the text `smartctl -H` prints, mapped onto
// the application's status words; none when the text holds no verdict.
std::optional<QString> parseSmartctlHealth(const QByteArray& output);

} // namespace platform
