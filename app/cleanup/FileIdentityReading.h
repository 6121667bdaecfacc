#pragma once

#include "platform/FileStatus.h"
#include "shared/model/FileIdentity.h"

// A file's identity from what the kernel told of it: by a walk (statx) or
// just before a deletion (FileStatus).
FileIdentity fileIdentity(const struct statx& status);
FileIdentity fileIdentity(const platform::FileStatus& status);
