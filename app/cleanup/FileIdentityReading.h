#pragma once

#include "shared/model/FileIdentity.h"

#include <sys/stat.h>

// A file's identity from what the kernel told of it: by a walk (statx) or
// just before a deletion (stat).
FileIdentity fileIdentity(const struct statx& status);
FileIdentity fileIdentity(const struct stat& status);
