#pragma once

#include "platform/FileTreeWalker.h"
#include "platform/NoAtimeOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

// A walk of folder trees shared among a bounded number of threads, as fast on
// a tree whose files all sit under one folder as on a wide one.
//
// Each thread walks a part of the tree depth first with FileTreeWalker, so
// every rule of that walk holds (no link followed, its bound on descriptors,
// each problem reported, odd names left out, mount points). While another
// thread waits for work, a folder that the visitor lets the walk enter is
// handed to it instead of entered, opened from its parent's descriptor as the
// walk itself would open it; a folder that cannot be opened that way, and a
// mount point, are left to the walk that met them, which enters or reports
// them as it always does. Folders are handed over only to waiting threads, so at most one
// descriptor per thread waits in the queue.
//
// What the visitor keeps comes back in the order that one thread walking the
// roots one after another would keep it: each part notes where each folder
// it handed over belongs among what it kept.
//
// Memory grows with the number of folders, not with their depth: a part's
// path is released once the part is walked, so only the parts being walked
// or waiting in the queue hold one. In a chain of folders each inside the
// last, nearly every folder becomes a part, and keeping their paths to the
// end would hold the square of the depth.
template<typename Item>
class SharedTreeWalk {
public:
    // Called on any of the walk's threads, concurrently; the entries of one
    // folder come in name order on one thread. Appends to `kept` what it
    // keeps of the entry. Stop ends the whole walk.
    using Visitor = std::function<WalkDecision(const WalkEntry& entry, std::vector<Item>& kept)>;

    SharedTreeWalk(FileTreeWalker walker, int threads)
        : m_walker(std::move(walker))
        , m_threads(threads < 1 ? 1 : threads)
    {
    }

    // Walks below each root in turn (the roots themselves are not visited; a
    // root that cannot be opened as a folder is passed over), on the calling
    // thread and at most `threads` − 1 more. Returns `keptBefore` with what was
    // kept appended, also when the visitor stopped the walk: a caller that kept
    // items of its own first does not move them all again to join the two.
    std::vector<Item> walk(const std::vector<std::string>& roots, const Visitor& visitor,
                           std::vector<Item> keptBefore = {}) const
    {
        Walk state(m_walker, visitor, m_threads);
        for (const std::string& root : roots)
            state.queue.push_back(&state.parts.emplace_back(Part{root, -1, {}, {}}));
        state.rootCount = roots.size();
        std::vector<std::thread> helpers;
        for (int t = 1; t < m_threads; ++t)
            helpers.emplace_back([&state] { state.work(); });
        state.work();
        for (std::thread& helper : helpers)
            helper.join();
        if (state.failure)
            std::rethrow_exception(state.failure);
        state.appendInWalkOrder(keptBefore);
        return keptBefore;
    }

private:
    // A folder walked by one thread: a root, or a folder handed over.
    struct Part {
        std::string path;
        int fd = -1;  // a handed-over folder's open descriptor, until it is walked
        std::vector<Item> kept;
        // Each folder this part handed over, with the count of items kept before it.
        std::vector<std::pair<std::size_t, Part*>> handedOver;
    };

    struct Walk {
        Walk(const FileTreeWalker& walker, const Visitor& visitor, int threads)
            : walker(walker)
            , visitor(visitor)
            , threads(threads)
        {
        }

        ~Walk()
        {
            for (Part& part : parts)
                if (part.fd >= 0)
                    ::close(part.fd);  // left queued by a stop
        }

        void work()
        {
            for (Part* part = next(); part; part = next()) {
                try {
                    walkPart(*part);
                } catch (...) {
                    std::lock_guard lock(mutex);
                    if (!failure)
                        failure = std::current_exception();
                    stopped = true;
                }
                std::lock_guard lock(mutex);
                if (--busy == 0 && queue.empty())
                    wake.notify_all();
            }
        }

        // The next part to walk, waiting while others may still hand one over;
        // nothing once every part is walked or the walk stopped.
        Part* next()
        {
            std::unique_lock lock(mutex);
            for (;;) {
                if (stopped || (queue.empty() && busy == 0)) {
                    wake.notify_all();
                    return nullptr;
                }
                if (!queue.empty())
                    break;
                waiting.fetch_add(1, std::memory_order_relaxed);
                wake.wait(lock);
                waiting.fetch_sub(1, std::memory_order_relaxed);
            }
            Part* part = queue.front();
            queue.pop_front();
            queued.store(queue.size(), std::memory_order_relaxed);
            ++busy;
            return part;
        }

        void walkPart(Part& part)
        {
            const FileTreeWalker::Visitor visit = [this, &part](const WalkEntry& entry) {
                if (stopped)
                    return WalkDecision::Stop;
                const WalkDecision decision = visitor(entry, part.kept);
                if (decision == WalkDecision::Stop) {
                    stopped = true;
                    std::lock_guard lock(mutex);
                    wake.notify_all();
                    return decision;
                }
                if (decision != WalkDecision::Continue || entry.kind() != WalkEntryKind::Directory || !othersWait())
                    return decision;
                Part* handed = handOver(entry);
                if (!handed)
                    return decision;
                part.handedOver.emplace_back(part.kept.size(), handed);
                return WalkDecision::SkipChildren;
            };
            if (part.fd < 0) {
                walker.walk(part.path, visit);
            } else {
                walker.walk(part.fd, part.path, visit);
                ::close(part.fd);
                part.fd = -1;
            }
            std::string().swap(part.path);
        }

        bool othersWait() const
        {
            return waiting.load(std::memory_order_relaxed) > queued.load(std::memory_order_relaxed);
        }

        // Queues the folder for a waiting thread; nothing when the walk met it
        // should enter it itself.
        Part* handOver(const WalkEntry& folder)
        {
            const std::string name(folder.name());
            const int fd = openNoAtime(folder.parentFd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                return nullptr;
            // A mount point is left to the walk that met it, which crosses it
            // or reports it as its options say.
            if (isMountRoot(fd)) {
                ::close(fd);
                return nullptr;
            }
            std::lock_guard lock(mutex);
            Part* part = &parts.emplace_back(Part{folder.path(), fd, {}, {}});
            queue.push_back(part);
            queued.store(queue.size(), std::memory_order_relaxed);
            wake.notify_one();
            return part;
        }

        // Appends the kept items, each part's in place of where it was handed over.
        void appendInWalkOrder(std::vector<Item>& items)
        {
            std::size_t total = items.size();
            for (const Part& part : parts)
                total += part.kept.size();
            items.reserve(total);
            struct Cursor {
                Part* part;
                std::size_t item;
                std::size_t handed;
            };
            std::vector<Cursor> stack;
            for (std::size_t root = 0; root < rootCount; ++root) {
                stack.push_back({&parts[root], 0, 0});
                while (!stack.empty()) {
                    Cursor& top = stack.back();
                    Part& part = *top.part;
                    const bool more = top.handed < part.handedOver.size();
                    const std::size_t upTo = more ? part.handedOver[top.handed].first : part.kept.size();
                    std::move(part.kept.begin() + std::ptrdiff_t(top.item), part.kept.begin() + std::ptrdiff_t(upTo),
                              std::back_inserter(items));
                    top.item = upTo;
                    if (more) {
                        Part* child = part.handedOver[top.handed++].second;
                        stack.push_back({child, 0, 0});
                    } else {
                        std::vector<Item>().swap(part.kept);
                        stack.pop_back();
                    }
                }
            }
        }

        const FileTreeWalker& walker;
        const Visitor& visitor;
        const int threads;
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Part> parts;  // every part, roots first; a deque keeps each in place
        std::deque<Part*> queue;
        std::size_t rootCount = 0;
        int busy = 0;
        std::atomic<std::size_t> waiting{0};
        std::atomic<std::size_t> queued{0};
        std::atomic<bool> stopped{false};
        std::exception_ptr failure;
    };

    FileTreeWalker m_walker;
    int m_threads;
};

} // namespace platform
