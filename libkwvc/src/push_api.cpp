#include "push_api.h"

void push_registrations_free(user_context *) {}
void push_connections_free() {}

int connect_register_ex(user_context *uc, const kwvapora_push_source_t *source,
                        const kwvapora_push_destination_t *destination, const char *topic, const char *platform,
                        const kwvapora_push_callbacks_t *callbacks, void (*release)(void *))
{
    int rc = !uc || !source || !destination || !topic || !platform || !callbacks ? 22 : 38;
    if (release && callbacks)
        release(callbacks->user_data);
    return rc;
}

extern "C" KWVAPORA_API int connect_register(user_context_t *handle, const kwvapora_push_source_t *source,
                                             const kwvapora_push_destination_t *destination, const char *topic,
                                             const char *platform, const kwvapora_push_callbacks_t *callbacks)
{
    return connect_register_ex(handle, source, destination, topic, platform, callbacks, nullptr);
}
