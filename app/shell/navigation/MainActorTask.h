#pragma once

#include <QCoroTask>

#include <functional>

// Starts `body` as a task of its own on the main thread's event loop, after
// the caller has returned: a request "starts a task" and changes nothing yet.
// The task runs to its end even though nobody keeps it.
void startMainActorTask(std::function<QCoro::Task<void>()> body);
