// The RPC server lands with its own issue; starting it answers ENOSYS.
#pragma once

#include "kwvapora.h"

int rpc_server_start(const rpc_transport *transport);
int rpc_server_stop();
