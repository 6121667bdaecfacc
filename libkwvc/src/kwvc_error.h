#pragma once

#include <cstdint>

#include "kwvapora.h"

// What a setter returns when the value was already so: the option calls
// turn it into 0 and skip the re-bootstrap. Outside the code space, so it can
// never be mistaken for EEXIST, and it never leaves the library.
constexpr int KWVC_UNCHANGED = -1;

// A push poll answered "noop": the server keeps the poll alive and the same
// poll goes out again. Internal: it has no text and never reaches a caller.
constexpr int KWVC_ENOOP = 20033;

// The constant text of a library result code, or "?".
const char *kwvc_strerror(int32_t code);
