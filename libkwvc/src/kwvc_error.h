#pragma once

#include <cstdint>

// What a setter returns when the value was already so: the option calls
// turn it into 0 and skip the re-bootstrap. Outside the code space, so it can
// never be mistaken for EEXIST, and it never leaves the library.
constexpr int KWVC_UNCHANGED = -1;

// The constant text of a library result code, or "?".
const char *kwvc_strerror(int32_t code);
