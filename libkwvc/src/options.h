// The numbered options of kwvapora_set_option and its siblings: one table
// (options.cpp) with a row per option, its name, what its value is, and the
// functions that set, read and copy it. A new option is one new row (and its
// number in the public header).
#pragma once

#include <cstdarg>
#include <cstdint>

#include "kwvapora.h"

// kwvapora_set_optionv: reads the values the option takes from `args`,
// sets it, and logs the call (a proxy password only ever as a pointer).
int kwvc_option_set(user_context_t *uc, uint32_t option, va_list args);
// kwvapora_get_option and kwvapora_dup_option, `out` checked by the caller.
int kwvc_option_get(user_context_t *uc, uint32_t option, void *out);
int kwvc_option_dup(user_context_t *uc, uint32_t option, char **out);
// Whether kwvapora_free_option frees what kwvapora_dup_option gave for it.
bool kwvc_option_frees(uint32_t option);
// "KWVAPORA_OPT_..." or, for a number without a row, "KWVAPORA_OPT_UNKNOWN_%u".
const char *kwvc_option_name(uint32_t option, char *scratch, size_t size);
