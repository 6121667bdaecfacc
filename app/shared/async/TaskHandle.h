#pragma once

#include "shared/async/CancellationToken.h"

#include <optional>

// The handle a service or engine keeps of its running operation (`scanTask`,
// `fixTask`, a monitoring loop), so that a cancel from the main thread reaches
// the work. It is the one way to cancel, and this comment is the manual of the
// whole async layer (everything on the main thread unless said otherwise):
//
//   CancellationToken  one run's flag, copied into everything the run starts
//   cancellablePause   a pause that ends at once on cancel and never before its time
//   runInThreadPool    the one way off the main thread; a pool of your own bounds it
//   AsyncMutex         operations that must not overlap take turns across co_await
//   startDetached      a run nobody awaits: an engine's run, a monitoring loop
//   PublishedValue     state that view models and engines subscribe to
//
// A service's operation:
//
//   QCoro::Task<ServiceOutcome<Payload>> MyService::fix(Payload payload, GrandScanFixMode mode)
//   {
//       const CancellationToken token = m_fixTask.begin();     // this run's token
//       try {
//           AsyncMutex::Lock turn = co_await m_diskMutex.lock(); // no other deletion meanwhile
//           token.throwIfCancelled();                          // a cancellation point
//           auto pause = cancellablePause(token, 200ms);       // ends at once on cancel, no error
//           co_await pause;
//           auto work = runInThreadPool([token] {              // heavy work off the main thread
//               return deleteFiles(token);                     // checks token per file
//           });
//           auto freed = co_await work;                        // rethrows what the work threw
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
// A loop that runs until it is started again or its owner goes:
//
//   void MyMonitor::start(std::chrono::milliseconds interval)
//   {
//       startDetached(runLoop(m_loopTask.restart(), interval)); // cancels the previous loop
//   }
//   QCoro::Task<> MyMonitor::runLoop(CancellationToken token, std::chrono::milliseconds interval)
//   {
//       while (!token.isCancelled()) {
//           m_value.set(read());
//           auto pause = cancellablePause(token, interval);
//           co_await pause;                                    // `this` is not touched after a cancel
//       }
//   }
//   MyMonitor::~MyMonitor() { m_loopTask.cancel(); }
//
// An engine's run is detached the same way and keeps its token; after each
// await it reports only while `m_runTask.isLatest(run.token)`, so a cancelled
// run still reports its own end, but never once a newer run has begun. A
// coroutine lambda goes to startDetached() as the lambda itself, never called
// first: its captures live in the lambda object (DetachedTask.h).
//
// Two QCoro 0.8 / g++ 12 traps the layer's users must avoid:
// - `co_return m_member;` MOVES from the member (QCoro's return_value takes a
//   forwarding reference and moves it): co_return a copy, e.g. `T(m_member)`.
// - a lambda or awaiter temporary inside a co_await expression may be
//   destroyed twice: build the task into a named local first (ThreadPoolWork.h).
//
// The one invariant: begin() hands every run a token of its own, and finish()
// clears the handle only while it still holds that token, so a run that is
// still winding down after a cancel never clears or cancels the run that
// replaced it.
class TaskHandle {
public:
    // Starts tracking a new run and returns its token. A run still held is not
    // cancelled: callers that want that call cancel() first, or restart().
    CancellationToken begin();
    // Cancels the held run, if any, and begins a new one: a loop started again.
    CancellationToken restart();
    // Cancels the held run, if any; the handle keeps it until finish() or clear().
    void cancel() const;
    // Cancels the held run, if any, and forgets it.
    void cancelAndClear();
    // Forgets the held run when it is still `token`'s run.
    void finish(const CancellationToken& token);
    void clear();

    bool isActive() const { return m_token.has_value(); }
    bool holds(const CancellationToken& token) const { return m_token && *m_token == token; }
    // Whether no run has begun since `token`'s: still true after that run was
    // cancelled or cleared, so a cancelled run may report its own end, until a
    // newer run exists and the reports are the newer run's to make.
    bool isLatest(const CancellationToken& token) const { return m_latest && *m_latest == token; }
    const std::optional<CancellationToken>& token() const { return m_token; }

private:
    std::optional<CancellationToken> m_token;
    std::optional<CancellationToken> m_latest;
};
