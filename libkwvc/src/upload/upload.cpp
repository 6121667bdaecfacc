#include "upload/upload.h"

#include "kwvapora.h"

void upload_uninit_context(user_context *) {}
bool upload_thread_exists() { return false; }
void upload_thread_stop() {}
void upload_stats_log() {}

// Uploads are not built into this library yet: every form answers ENOSYS
// after checking what it was given.
template <typename Record>
static int upload_not_built(user_context_t *handle, const Record *record)
{
    if (!handle || !record || !record->service || !*record->service)
        return 22;
    return 38;
}

extern "C" {
KWVAPORA_API int kwvapora_file_upload(user_context_t *h, const kwvapora_file_upload_t *u, kwvapora_upload_cb_t, void *)
{
    return upload_not_built(h, u);
}
KWVAPORA_API int kwvapora_mem_upload(user_context_t *h, const kwvapora_mem_upload_t *u, kwvapora_upload_cb_t, void *)
{
    return upload_not_built(h, u);
}
KWVAPORA_API int kwvapora_gen_upload(user_context_t *h, const kwvapora_gen_upload_t *u, kwvapora_upload_cb_t, void *)
{
    return upload_not_built(h, u);
}
KWVAPORA_API int kwvapora_file_upload_async(user_context_t *h, const kwvapora_file_upload_t *u, kwvapora_upload_cb_t,
                                            void *)
{
    return upload_not_built(h, u);
}
KWVAPORA_API int kwvapora_mem_upload_async(user_context_t *h, const kwvapora_mem_upload_t *u, kwvapora_upload_cb_t,
                                           void *)
{
    return upload_not_built(h, u);
}
KWVAPORA_API int kwvapora_gen_upload_async(user_context_t *h, const kwvapora_gen_upload_t *u, kwvapora_upload_cb_t,
                                           void *)
{
    return upload_not_built(h, u);
}
}
