// The shared TLS context. Verification, session reuse and ciphers land with
// TLS support; until then the locations and switches are kept so that the
// options read back what was set, and no TLS object can be made.
#pragma once

struct ssl_st;

int ssl_global_init();
void ssl_global_uninit();
ssl_st *kwvc_ssl_new(const char *session_key);
void kwvc_ssl_free(ssl_st *ssl);
int ssl_set_cafile(const char *path);
int ssl_set_cadir(const char *path);
int ssl_get_cafile(char **out);
int ssl_get_cadir(char **out);
int ssl_set_strong_ciphers(int on);
int ssl_cache_set_enabled(int on);
void ssl_cache_expire();
