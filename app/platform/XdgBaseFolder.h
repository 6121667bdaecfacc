#pragma once

#include <QString>

namespace platform {

// The user's XDG base folders, the one lookup behind every stored path
// (history, settings, definitions, quarantine, schedules, locks, markers) and
// the user's own configuration folders. Qt's standard locations take a
// relative $XDG_DATA_HOME or $HOME as they are, which puts the files below
// whatever the working folder is, so one run's quarantine cannot be found by
// the next; the base directory rules say to ignore such a value.
enum class XdgBase { data, config, state, cache };

// $XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_STATE_HOME or $XDG_CACHE_HOME when
// set to an absolute path, else its default below the home (~/.local/share,
// ~/.config, ~/.local/state, ~/.cache); the home is $HOME when absolute, else
// the account's home in the user database. Always absolute and clean; read
// when called, so a test's temporary home applies at once.
QString xdgBaseFolder(XdgBase base);

} // namespace platform
