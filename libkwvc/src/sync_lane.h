// Synchronous asks run on their caller's own thread.
//
// On the network thread's road a synchronous ask crosses two threads and
// back (the caller wakes the network thread, which wakes the caller), which
// costs several context switches per ask and, on a busy machine, the wait
// for each thread to be scheduled. Here the caller drives the exchange
// itself, on an event loop of its own (its lane) that runs only while it
// asks, over kept connections that belong to that loop: one thread, as a
// plain blocking HTTP client would do it.
//
// What a host sees does not change: the same request object, connection,
// parser, counting and result codes; no host callback is involved (the
// completion only ends the caller's wait), so the callback ordering of the
// callback thread is untouched. Closing the handle cancels a lane ask with
// 125 through the lane's own loop and waits for it to end.
//
// A request with a fallback server runs its timer and its second attempt on
// the lane too; once one attempt has delivered, the other is closed rather
// than waited for (it is not counted then).
//
// A lane declines (KWVC_LANE_DECLINED) a request whose servers' addresses
// are not known without a lookup: the resolver lives on the network thread,
// whose road resolves and caches them for the asks that follow.
//
// Kept connections of a lane hold their runtime settings: they are dropped
// when the settings retire (checked on the next ask), when the library is
// torn down (every lane not asking at that moment is closed, loop included;
// one asking then drops them on its next ask), after a fork in the child,
// and when the thread ends.
#pragma once

#include "kwvapora.h"
#include "kwvc_list.h"

struct kwvc_request;
struct user_context;

constexpr int KWVC_LANE_DECLINED = -1;

// Runs the prepared request on the calling thread; its callback is replaced.
// Returns the response's code with *out set (even for a failure), or
// KWVC_LANE_DECLINED with the request untouched.
int sync_lane_ask(user_context *uc, kwvc_request *request, kwvapora_response_t **out);
// From the handle's cancel stage (handle mutex held): ends the lane ask
// behind `ask` (a node of the handle's lane_asks list) with 125.
void sync_lane_cancel(kwvc_list *ask);
// Closes the lanes of every thread that is not asking, their kept
// connections and their loops (after a teardown: nothing of the library
// stays open behind it).
void sync_lane_close_all();
