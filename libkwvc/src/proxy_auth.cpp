#include "proxy_auth.h"

#include <new>

struct proxy_auth {
    bool failed;
};

proxy_auth *proxy_auth_new(const kwvc_proxy *) { return new (std::nothrow) proxy_auth{false}; }
void proxy_auth_free(proxy_auth *auth) { delete auth; }
void proxy_auth_reset(proxy_auth *auth)
{
    if (auth)
        auth->failed = false;
}
bool proxy_auth_failed(const proxy_auth *auth) { return !auth || auth->failed; }
bool proxy_auth_withholds_body(const proxy_auth *) { return false; }

int proxy_auth_step_200(proxy_auth *, kwvc_buf **extra_headers)
{
    *extra_headers = nullptr;
    return 0;
}

// No mechanism yet: the challenge cannot be answered.
int proxy_auth_step_407(proxy_auth *auth, kwvc_list *, kwvc_buf **extra_headers)
{
    *extra_headers = nullptr;
    if (auth)
        auth->failed = true;
    return 20031;
}

void proxy_auth_register_mechanisms() {}
