// The physical floor of a duplicate scan: N threads open each file of a plan
// and pread exactly the ranges that must be compared, nothing else (no
// comparing, no hashing, no walking). Prints the wall and processor seconds.
// Built by run-scan-floor-bench.sh with the system compiler.
//
//   read_floor [--map] PLAN THREADS [CHUNK_KIB]
//
// --map maps each file instead and loads every byte of its ranges once, the
// least a comparison of mapped files could do: the price of skipping the copy
// into a buffer.
//
// PLAN: one file per line, "offset length[,offset length...]<TAB>path".
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Job {
    std::string path;
    std::vector<std::pair<long long, long long>> ranges;
};

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Reads [offset, offset + length) of `fd` into `buffer`, a chunk at a time.
long long readRanges(int fd, const Job& job, char* buffer, std::size_t chunk)
{
    long long read = 0;
    for (auto [offset, length] : job.ranges)
        while (length > 0) {
            const ssize_t got = ::pread(fd, buffer, std::size_t(std::min<long long>(length, chunk)), offset);
            if (got <= 0)
                break;
            offset += got;
            length -= got;
            read += got;
        }
    return read;
}

// Loads every byte of the ranges from a mapping of the whole file; the sum
// keeps the compiler from dropping the loads.
long long loadMappedRanges(int fd, const Job& job, std::uint64_t& sum)
{
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size <= 0)
        return 0;
    void* const mapped = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED)
        return 0;
    const char* const bytes = static_cast<const char*>(mapped);
    long long read = 0;
    for (auto [offset, length] : job.ranges) {
        const long long end = std::min<long long>(offset + length, size);
        for (long long at = offset; at + 8 <= end; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, 8);
            sum ^= word;
        }
        read += std::max(0LL, end - offset);
    }
    ::munmap(mapped, std::size_t(size));
    return read;
}

} // namespace

int main(int argc, char** argv)
{
    const bool map = argc > 1 && std::strcmp(argv[1], "--map") == 0;
    if (map) {
        --argc;
        ++argv;
    }
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: read_floor [--map] PLAN THREADS [CHUNK_KIB]\n");
        return 2;
    }
    std::vector<Job> jobs;
    std::ifstream plan(argv[1]);
    for (std::string line; std::getline(plan, line);) {
        const auto tab = line.find('\t');
        Job job{line.substr(tab + 1), {}};
        std::istringstream ranges(line.substr(0, tab));
        for (std::string range; std::getline(ranges, range, ',');) {
            long long offset = 0, length = 0;
            std::istringstream(range) >> offset >> length;
            job.ranges.emplace_back(offset, length);
        }
        jobs.push_back(std::move(job));
    }
    const int threads = std::max(1, std::atoi(argv[2]));
    // Reads of a size that stays in the core's cache copy fastest.
    const std::size_t chunk = std::size_t(argc == 4 ? std::max(4, std::atoi(argv[3])) : 64) << 10;
    std::atomic<std::size_t> next{0};
    std::atomic<long long> total{0};
    std::atomic<std::uint64_t> loaded{0};
    // Only the reading counts, not reading the plan.
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const auto work = [&] {
        const std::unique_ptr<char[]> buffer(new char[chunk]);
        long long read = 0;
        std::uint64_t sum = 0;
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            const int fd = ::open(jobs[i].path.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME);
            if (fd < 0)
                continue;
            read += map ? loadMappedRanges(fd, jobs[i], sum) : readRanges(fd, jobs[i], buffer.get(), chunk);
            ::close(fd);
        }
        loaded ^= sum;
        total += read;
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    const double user = seconds(after.ru_utime) - seconds(before.ru_utime);
    const double system = seconds(after.ru_stime) - seconds(before.ru_stime);
    std::printf("%zu files, %lld bytes %s, wall %.3f s, cpu %.3f s (user %.3f, sys %.3f)\n", jobs.size(),
                total.load(), map ? "loaded from mappings" : "read", wall, user + system, user, system);
    return 0;
}
