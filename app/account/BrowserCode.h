#pragma once

#include <QString>

#include <functional>
#include <optional>

// The two-letter code the partner-tracking record gives the default browser.
namespace browsercode {

// The code for a browser known by its identifier: a macOS bundle identifier
// or, on Linux, the desktop entry that handles https ("firefox-esr.desktop").
// Case does not matter; an unknown browser, or none, is "SF".
QString forIdentifier(const std::optional<QString>& identifier);

// The desktop entry the user's mimeapps.list files name first for
// x-scheme-handler/https, searched in the XDG order; nothing when none does.
std::optional<QString> defaultHttpsHandler();

} // namespace browsercode
