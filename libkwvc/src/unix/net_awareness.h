// Watching the resolver configuration and routes for changes; lands with the
// resolver. Starting it succeeds and watches nothing yet.
#pragma once

void *setup_network_awareness();
void stop_network_awareness(void *watcher);
