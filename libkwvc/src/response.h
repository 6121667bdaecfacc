// Splitting received bodies into the parts callers see.
#pragma once

#include "kwvapora.h"

kwvapora_response_t *response_new();
int parse_response_buffer(kwvapora_response_t *response);
int response_parse_single(kwvapora_response_t *response);
void parse_e429_response(kwvapora_response_t *response);
// The disable time of a 429 in seconds, from the Retry-After header and the
// body's "retryAfter": 64-bit, clamped to what fits in 32-bit milliseconds.
uint32_t e429_disable_seconds(int64_t header_seconds, int64_t body_seconds, bool body_has_value);
