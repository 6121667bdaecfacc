#include "push_api.h"

#include "kwvapora.h"

void push_registrations_free(user_context *) {}
void push_connections_free() {}

extern "C" KWVAPORA_API int connect_register(user_context_t *handle, const kwvapora_push_source_t *source,
                                             const kwvapora_push_destination_t *destination, const char *topic,
                                             const char *platform, const kwvapora_push_callbacks_t *callbacks)
{
    if (!handle || !source || !destination || !topic || !platform || !callbacks)
        return 22;
    return 38; // push registration is not built into this library yet
}
