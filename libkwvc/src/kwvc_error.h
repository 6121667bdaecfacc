#pragma once

#include <cstdint>

// The constant text of a library result code, or "?".
const char *kwvc_strerror(int32_t code);
