/*
 * A small, fast HTTP/1.1 server for the library benchmark: one thread, epoll,
 * keep-alive, one fixed reply to every request. It reads just enough of a
 * request to find its end (the empty line and a Content-Length body), so the
 * clients being compared, not the server, set the pace.
 */
#define _GNU_SOURCE
#include "bench_server.h"

#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

/* BENCH_MAX_EVENTS caps how many ready sockets one epoll_wait hands back; BENCH_REQUEST_MAX is
   each client's buffer, so a request, or a run of pipelined ones, that fills it closes the
   connection. */
enum { BENCH_MAX_EVENTS = 256, BENCH_REQUEST_MAX = 65536 };

/* One per accepted connection, allocated on accept and stored as its epoll data pointer;
   close_client frees it. */
struct client {
    int fd;
    /* Bytes received but not yet answered, always starting at buffer[0]. */
    size_t used;
    char buffer[BENCH_REQUEST_MAX];
};

/* Length of the first complete request in the buffer, or 0 while incomplete. */
static size_t request_length(const char *data, size_t used)
{
    /* Until the empty line after the headers has arrived, no request is complete. */
    const char *end = memmem(data, used, "\r\n\r\n", 4);
    if (!end)
        return 0;
    /* Example: "GET / HTTP/1.1\r\nHost: a\r\n\r\n" has its terminator at offset 23, so head is 27
       and, with no Content-Length, the request is 27 bytes. */
    size_t head = (size_t)(end - data) + 4;
    size_t body = 0;
    for (const char *line = data; line < end; ) {
        /* The search runs 2 bytes past end so that the last header line's own CRLF, the first half
           of the terminator, is found. */
        const char *next = memmem(line, (size_t)(end - line) + 2, "\r\n", 2);
        if (!next)
            break;
        /* Matched case-insensitively; if the header appears twice, the later value wins. */
        if ((size_t)(next - line) > 15 && strncasecmp(line, "Content-Length:", 15) == 0)
            body = strtoul(line + 15, NULL, 10);
        line = next + 2;
    }
    /* The body counts only once all its bytes are in; until then 0 keeps the bytes waiting. */
    return used >= head + body ? head + body : 0;
}

static void close_client(int epoll_fd, struct client *client)
{
    /* Deregistered before close so the descriptor leaves the epoll set while still valid. */
    epoll_ctl(epoll_fd, EPOLL_CTL_DEL, client->fd, NULL);
    close(client->fd);
    free(client);
}

/* Answers every complete request in the buffer; 0 to keep the client. */
static int serve(struct client *client, const char *reply, size_t reply_length)
{
    /* Reads until the non-blocking socket reports EAGAIN, so everything available is handled in
       one wake-up. */
    for (;;) {
        ssize_t got = recv(client->fd, client->buffer + client->used, sizeof client->buffer - client->used, 0);
        /* A zero-byte read means the peer closed its side. */
        if (got == 0)
            return -1;
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        client->used += (size_t)got;
        size_t length;
        /* Pipelined requests are answered in arrival order, one fixed reply each. */
        while ((length = request_length(client->buffer, client->used)) != 0) {
            if (send(client->fd, reply, reply_length, MSG_NOSIGNAL) != (ssize_t)reply_length)
                return -1;
            /* Moves any partial next request to the front so request_length starts at a request
               boundary. */
            memmove(client->buffer, client->buffer + length, client->used - length);
            client->used -= length;
        }
        /* A full buffer still holding no complete request can never complete one. */
        if (client->used == sizeof client->buffer)
            return -1;
    }
}

int bench_server_listen(int *out_port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    /* The port stays 0 from the memset, so bind picks a free port and getsockname reads it back. */
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, (struct sockaddr *)&address, sizeof address) != 0 || listen(fd, 1024) != 0 ||
        getsockname(fd, (struct sockaddr *)&address, &size) != 0) {
        close(fd);
        return -1;
    }
    *out_port = ntohs(address.sin_port);
    return fd;
}

void bench_server_run(int listen_fd, const char *content_type, const char *body, volatile unsigned long *accepted)
{
    /* Built once; Content-Length is strlen(body), so the body must be text without NUL bytes. */
    char reply[4096];
    int reply_length = snprintf(reply, sizeof reply,
                                "HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %zu\r\n\r\n%s",
                                content_type, strlen(body), body);
    int epoll_fd = epoll_create1(EPOLL_CLOEXEC);
    /* A NULL data pointer marks the listening socket; every client event carries its struct
       client. */
    struct epoll_event event = {.events = EPOLLIN, .data.ptr = NULL};
    epoll_ctl(epoll_fd, EPOLL_CTL_ADD, listen_fd, &event);
    struct epoll_event events[BENCH_MAX_EVENTS];
    for (;;) {
        /* A timeout of -1 waits with no limit; this loop never returns. */
        int ready = epoll_wait(epoll_fd, events, BENCH_MAX_EVENTS, -1);
        for (int i = 0; i < ready; ++i) {
            struct client *client = events[i].data.ptr;
            if (!client) {
                int fd = accept4(listen_fd, NULL, NULL, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0)
                    continue;
                /* Relaxed atomic add, since the counter may sit in memory another process reads. */
                if (accepted)
                    __atomic_add_fetch(accepted, 1, __ATOMIC_RELAXED);
                int one = 1;
                /* TCP_NODELAY sends each small reply at once instead of holding it back under
                   Nagle's algorithm. */
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                client = calloc(1, sizeof *client);
                client->fd = fd;
                struct epoll_event added = {.events = EPOLLIN, .data.ptr = client};
                epoll_ctl(epoll_fd, EPOLL_CTL_ADD, fd, &added);
                continue;
            }
            /* Nonzero means the peer closed, an error occurred or the buffer overflowed. */
            if (serve(client, reply, (size_t)reply_length) != 0)
                close_client(epoll_fd, client);
        }
    }
}
