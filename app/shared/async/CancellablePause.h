#pragma once

#include "shared/async/CancellationToken.h"

#include <QCoroTask>

#include <chrono>

// Suspends the calling coroutine (main thread) for `duration`, or until
// `token` is cancelled, whichever comes first. A cancel ends the pause early
// WITHOUT an error: the caller decides whether to stop (throwIfCancelled()) or
// to finish its step. Returns true when the whole duration passed; it never
// passes early (the steady clock shows at least `duration` when it returns).
//
// The wake-up after a cancel is queued to the event loop rather than run inside
// cancel(), so the code that cancels never re-enters the paused coroutine.
QCoro::Task<bool> cancellablePause(CancellationToken token, std::chrono::milliseconds duration);
