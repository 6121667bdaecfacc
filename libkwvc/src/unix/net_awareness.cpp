#include "unix/net_awareness.h"

void *setup_network_awareness() { return nullptr; }
void stop_network_awareness(void *) {}
