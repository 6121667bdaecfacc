// Moves the test process into a network namespace of its own whose only
// interface is a loopback that is up: there the tests may bind port 53 on any
// 127.0.0.x and point the resolver at it, without touching the machine's
// network. Child processes (the test servers) and threads started afterwards
// share the namespace. Must first be called before the process starts a
// thread; later calls report the first outcome.
#pragma once

#include <string>

namespace kwvctest {

// True when the process is in its private network; else `why` says what failed.
bool enterPrivateNetwork(std::string *why);

} // namespace kwvctest
