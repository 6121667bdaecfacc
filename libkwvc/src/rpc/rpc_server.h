// The RPC server: a second process drives the library's whole interface
// through a message transport that the host supplies (KWVAPORA_OPT_RPC_INIT).
// Two threads read the transport's channels; each request runs against the
// library's own exports and its reply goes back on the callback channel.
// Callbacks the library would call in the host become messages to the client;
// where the library needs the callback's answer it waits for the client's
// reply, at most for the handle's upload time-out, after which the client
// counts as having asked to stop.
//
// Every message starts with a 16-byte header in native byte order: message
// id, api id, flags (bit 31: the payload is a 4-byte error code) and the
// payload length. Every length and string a client sends is checked against
// the message it came in. Handles travel as opaque 64-bit numbers that the
// server hands out per client; a number the server did not give that client
// is refused with 22 and never used as a pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kwvapora.h"

constexpr uint32_t RPC_HEADER_SIZE = 16;
constexpr uint32_t RPC_F_ERROR = 0x80000000u;
constexpr uint32_t RPC_F_NO_ACK = 0x01; // transport flag: no acknowledgements, no callback-channel reader

// Every handle holds descriptors and memory in the host process: a client
// gets at most this many, all clients together at most RPC_MAX_HANDLES; an
// init past either is answered with KWVAPORA_EHANDLES.
constexpr size_t RPC_MAX_HANDLES_PER_CLIENT = 8;
constexpr size_t RPC_MAX_HANDLES = 32;

enum : uint32_t {
    RPC_API_INIT = 2,
    RPC_API_UNINIT = 3,
    RPC_API_SET_OPTION = 4,
    RPC_API_GET_OPTION = 5,
    RPC_API_DUP_OPTION = 6,
    RPC_API_ASK = 7,
    RPC_API_ASK_ASYNC = 8,
    RPC_API_FILE_UPLOAD = 9,
    RPC_API_FILE_UPLOAD_ASYNC = 10,
    RPC_API_MEM_UPLOAD = 11,
    RPC_API_MEM_UPLOAD_ASYNC = 12,
    RPC_API_GEN_UPLOAD = 13,
    RPC_API_GEN_UPLOAD_ASYNC = 14,
    RPC_API_CONNECT_REGISTER = 15,
    RPC_MSG_ASK_RESPONSE = 1001,
    RPC_MSG_CLOUD_UP = 1002,
    RPC_MSG_CLOUD_DOWN = 1003,
    RPC_MSG_UPLOAD_EVENT = 1004,
    RPC_MSG_PUSH = 1006,
    RPC_MSG_PUSH_ID = 1007,
    RPC_MSG_UPLOAD_READ = 1008,
    RPC_MSG_UPLOAD_RELEASE = 1009,
};

struct rpc_header {
    uint32_t msg_id;
    uint32_t api_id;
    uint32_t flags;
    uint32_t length;
};

// Starts the server over a copy of the host's transport: 22 when it already
// runs, 20024 when a thread cannot be started.
int rpc_server_start(const rpc_transport *transport);
// Joins both threads (the host first makes both receives return non-zero)
// and the server's own workers, then closes every handle still given out;
// 22 when it does not run.
int rpc_server_stop();
// The transport saw `client`'s connection end: the handles it still holds
// are closed and its cloud callbacks removed; 22 when the server does not run.
int rpc_server_client_gone(void *client);

// Ids of server-originated messages: bit 31, the process id's bits, then an
// 18-bit counter that starts at 1 and wraps.
uint32_t rpc_next_msg_id();
