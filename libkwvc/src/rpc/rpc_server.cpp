#include "rpc/rpc_server.h"

int rpc_server_start(const rpc_transport *transport) { return transport ? 38 : 22; }
int rpc_server_stop() { return 22; }
