#pragma once

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace platform {

// The points where one thread hands an object to another through Qt (a
// pool's queue, a queued call, a promise it finishes), told to
// ThreadSanitizer.
//
// Qt comes from the distribution, built without ThreadSanitizer, so the locks
// inside its library that order such a hand-over are invisible to it: the
// receiving thread's reads look unordered with the sending thread's writes.
// The sender calls handOver(object) after its last write of the object, just
// before Qt posts it; the receiver calls takeOver(object) when Qt runs it,
// before it reads any of it. The pair tells ThreadSanitizer of the release and
// acquire Qt performs between those two points, and nothing else: the object's
// own address is the key, so one hand-over never orders another thread's
// unrelated work. Without ThreadSanitizer both do nothing.
inline void handOver([[maybe_unused]] const void* object)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(object));
#endif
}

inline void takeOver([[maybe_unused]] const void* object)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(object));
#endif
}

} // namespace platform
