#pragma once

#include "shared/async/CancellationToken.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <exception>
#include <optional>
#include <utility>
#include <functional>
#include <string>

namespace cleanuptest {

// Writes `size` bytes at `path` (parents created): a pattern derived from
// `seed`, so equal seeds give equal contents.
void writePatternFile(const std::string& path, std::int64_t size, unsigned seed);
// A sparse file of `size` bytes (nothing allocated).
void writeSparseFile(const std::string& path, std::int64_t size);
// Overwrites one byte in place.
void patchByte(const std::string& path, std::int64_t offset, char value);
// Sets access and modification time to `secondsAgo` before now.
void setAge(const std::string& path, double secondsAgo);
void makeFolder(const std::string& path);
void makeLink(const std::string& target, const std::string& link);
bool exists(const std::string& path);  // lstat: a dangling link exists
std::string readAll(const std::string& path);
// Removes a tree that Qt cannot (names that are not valid UTF-8); links are not followed.
void removeTree(const std::string& path);

// Makes `depth` nested folders named `name` below `root`, and a file
// "bottom.txt" of `bottomSize` bytes in the deepest one. The path soon exceeds
// PATH_MAX, so it is built (and must be read) through descriptors.
void makeDeepChain(const std::string& root, int depth, const std::string& name = "d", std::int64_t bottomSize = 1);
// A folder template ("…/name-XXXXXX") for trees of tens of thousands of
// folders: in memory (/dev/shm) where there is one, since removing them from a
// disk that discards every freed block takes minutes.
QString deepTreeTemplate(const QString& name);
// How many nested folders named `name` lie below `root`, counted through descriptors.
int chainDepth(const std::string& root, const std::string& name = "d");
// Removes a tree of any depth (the tree walker's own removal: links are not followed).
void removeDeepTree(const std::string& path);

// Lowers the soft limit on open descriptors for the object's lifetime.
class DescriptorLimit {
public:
    explicit DescriptorLimit(unsigned long limit);
    ~DescriptorLimit();
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    unsigned long m_previous = 0;
};

// Mounts `source` over `target` (a bind mount), or a fresh tmpfs when `source` is empty.
void mountOver(const std::string& source, const std::string& target);

// Runs a task to its end on the event loop and returns its value or rethrows its
// error. The task is awaited inside a coroutine that catches, because waiting
// directly on a task that throws before it first suspends never returns.
template<typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> settle(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    try {
        T value = co_await task;
        co_return std::pair<std::optional<T>, std::exception_ptr>{std::move(value), nullptr};
    } catch (...) {
        failure = std::current_exception();
    }
    co_return std::pair<std::optional<T>, std::exception_ptr>{std::nullopt, failure};
}

template<typename T>
T await(QCoro::Task<T>&& task)
{
    QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> settled = settle(std::move(task));
    auto [value, failure] = QCoro::waitFor(std::move(settled));
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*value);
}

} // namespace cleanuptest
