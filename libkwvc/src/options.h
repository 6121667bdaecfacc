// The numbered options of kwvapora_set_option and its siblings: one table
// (options.cpp) with a row per option, its name, what its value is, and the
// functions that set, read and copy it. A new option is one new row (and its
// number in the public header).
#pragma once

#include <cstdarg>
#include <cstddef>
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

// The option enumeration of the public header: 1 to its last number, less
// the numbers retired before this library (5 and 21), and the version string.
constexpr uint32_t KWVC_OPTION_LAST = KWVAPORA_OPT_RPC_CLIENT_GONE;
bool kwvc_option_enumerated(uint32_t option);

// The table's self-check: every number of the enumeration has exactly one
// row and every row has a number of the enumeration. Returns the first number
// out of step (missing, doubled or not enumerated), or 0 when all are in step.
// `numbers` are the rows' numbers (kwvc_option_numbers_check), or the table's
// own (kwvc_option_table_check).
uint32_t kwvc_option_numbers_check(const uint32_t *numbers, size_t count);
uint32_t kwvc_option_table_check();
