// The test request a failing server gets ("_ServerStatus"), and what follows
// its answer: a bootstrap, and the server dropped when its failures went on.
// The runtime settings only count and decide (runtime_settings_events); this
// component sits above them, where requests, handles and the bootstrap are.
#pragma once

// Hands the runtime settings their events (once per process is enough).
void server_test_attach();
