#pragma once

#include <string>

namespace platform {

// The home folder of the running user, read when called (a test that moves
// $HOME gets its own): $HOME when set and not empty, as it is (a relative one
// included, which the cleanup refuses: see HomeFolderCheck), else the user
// database's entry, else "/"; without a trailing "/". The one place the
// application asks where home is.
std::string homeFolderPath();

// The running user's home in the user database, whatever $HOME says; "/" when
// the account has no entry.
std::string accountHomeFolderPath();

// Whether the running user may list the home folder: what stands in for full
// disk access, there being no such grant on Linux.
bool homeFolderCanBeListed();

} // namespace platform
