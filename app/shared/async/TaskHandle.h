#pragma once

#include "shared/async/CancellationToken.h"

#include <optional>

// The handle a service or engine keeps of its running operation (`scanTask`,
// `fixTask`), so that a cancel from the main thread reaches the work.
//
// How a service uses the async layer (everything on the main thread unless
// said otherwise):
//
//   QCoro::Task<ServiceOutcome<Payload>> MyService::fix(Payload payload, GrandScanFixMode mode)
//   {
//       const CancellationToken token = m_fixTask.begin();     // this run's token
//       try {
//           token.throwIfCancelled();                          // a cancellation point
//           co_await cancellablePause(token, 200ms);           // ends early, no error
//           auto work = runInThreadPool([token] {              // heavy work off the main thread
//               return deleteFiles(token);                     // checks token per file
//           });
//           auto freed = co_await work;                        // a named task: see ThreadPoolWork.h
//           m_progress.set(1.0);                               // PublishedValue<double>
//           m_fixTask.finish(token);
//           co_return {result, payload};
//       } catch (const CancellationError&) {
//           m_fixTask.finish(token);                           // clears only its own run
//           logCancelled();
//           throw;
//       }
//   }
//   void MyService::cancelFix() { m_fixTask.cancel(); }
//
// Two QCoro 0.8 / g++ 12 traps the layer's users must avoid:
// - `co_return m_member;` MOVES from the member (QCoro's return_value takes a
//   forwarding reference and moves it): co_return a copy, e.g. `T(m_member)`.
// - a lambda or awaiter temporary inside a co_await expression may be
//   destroyed twice: build the task into a named local first (ThreadPoolWork.h).
//
// begin() hands every run a token of its own, and finish() clears the handle
// only while it still holds that token, so a run that is still winding down
// after a cancel never clears or cancels the run that replaced it.
class TaskHandle {
public:
    // Starts tracking a new run and returns its token. A run still held is not
    // cancelled: callers that want that call cancel() first.
    CancellationToken begin();
    // Cancels the held run, if any; the handle keeps it until finish() or clear().
    void cancel() const;
    // Cancels the held run, if any, and forgets it.
    void cancelAndClear();
    // Forgets the held run when it is still `token`'s run.
    void finish(const CancellationToken& token);
    void clear();

    bool isActive() const { return m_token.has_value(); }
    bool holds(const CancellationToken& token) const { return m_token && *m_token == token; }
    const std::optional<CancellationToken>& token() const { return m_token; }

private:
    std::optional<CancellationToken> m_token;
};
