// Proxy authentication over the challenges of 407 replies; lands with proxy
// support. Until then a connection through a proxy sends no credentials and
// a 407 ends the request.
#pragma once

#include <cstdint>

struct kwvc_buf;
struct kwvc_proxy;
struct kwvc_list;

struct proxy_auth;

proxy_auth *proxy_auth_new(const kwvc_proxy *proxy);
void proxy_auth_free(proxy_auth *auth);
void proxy_auth_reset(proxy_auth *auth);
bool proxy_auth_failed(const proxy_auth *auth);
bool proxy_auth_withholds_body(const proxy_auth *auth);
int proxy_auth_step_200(proxy_auth *auth, kwvc_buf **extra_headers);
int proxy_auth_step_407(proxy_auth *auth, kwvc_list *challenges, kwvc_buf **extra_headers);
void proxy_auth_register_mechanisms();
