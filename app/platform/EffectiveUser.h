#pragma once

namespace platform {

// The user whose rights the process acts with (geteuid(2)).
unsigned effectiveUserId();
// Whether that user is root, whom no permission stops: what a deletion or a
// count outside the home must then hold back from.
bool runsAsRoot();

} // namespace platform
