// The bytes of a request head and of the CONNECT head that opens a tunnel.
// Header order and the library's own headers are part of the wire protocol.
#pragma once

struct kwvc_buf;
struct kwvc_conn;

kwvc_buf *kwvc_request_head_build(const kwvc_conn *conn, const kwvc_buf *extra_headers, int connection_state);
kwvc_buf *kwvc_connect_head_build(const kwvc_conn *conn, const kwvc_buf *extra_headers);
