// Splitting received bodies into the parts callers see.
#pragma once

#include "kwvapora.h"

// Every response the library hands out comes from here: kwvapora_free_response
// relies on it to give the body's bytes back to the process budget.
kwvapora_response_t *response_new();
// The response takes over `bytes` of the body budget with its body.
void response_hold_budget(kwvapora_response_t *response, uint64_t bytes);
int parse_response_buffer(kwvapora_response_t *response);
int response_parse_single(kwvapora_response_t *response);
void parse_e429_response(kwvapora_response_t *response);
// The disable time of a 429 in seconds, from the Retry-After header and the
// body's "retryAfter": 64-bit, clamped to what fits in 32-bit milliseconds.
uint32_t e429_disable_seconds(int64_t header_seconds, int64_t body_seconds, bool body_has_value);
