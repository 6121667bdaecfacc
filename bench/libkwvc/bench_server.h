/* The benchmark's HTTP/1.1 server on 127.0.0.1 (see bench_server.c). */
#ifndef KWVC_BENCH_SERVER_H
#define KWVC_BENCH_SERVER_H

#ifdef __cplusplus
extern "C" {
#endif

/* A listening socket on a free port of 127.0.0.1, or -1. */
int bench_server_listen(int *out_port);
/* Serves keep-alive connections for ever with one fixed 200 reply; counts
   every connection it accepts in *accepted (shared memory, or NULL). */
void bench_server_run(int listen_fd, const char *content_type, const char *body, volatile unsigned long *accepted);

#ifdef __cplusplus
}
#endif

#endif
