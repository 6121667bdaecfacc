// One synchronous ask through the public interface, its code and its single
// reply's body: what most connection tests need to check.
#pragma once

#include <string>

#include "kwvapora.h"

namespace kwvctest {

struct Answer {
    int code = -1;
    std::string body;
};

inline Answer askOnce(user_context_t *handle, const char *name)
{
    kwvapora_request_t record{};
    record.name = name;
    record.timeout_ms = 5000;
    kwvapora_response_t *response = nullptr;
    Answer answer;
    answer.code = kwvapora_ask(handle, &record, &response);
    if (response && response->count == 1 && response->data)
        answer.body.assign(static_cast<const char *>(response->data), (size_t)response->length);
    kwvapora_free_response(response);
    return answer;
}

} // namespace kwvctest
