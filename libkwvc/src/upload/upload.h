// The upload thread and the uploads themselves land with upload support.
#pragma once

struct user_context;

void upload_uninit_context(user_context *uc);
bool upload_thread_exists();
void upload_thread_stop();
void upload_stats_log();
