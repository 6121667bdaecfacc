// The physical floor of a duplicate scan: N threads open each file of a plan
// and pread exactly the ranges that must be compared, nothing else (no
// comparing, no hashing, no walking). Prints the wall and processor seconds.
// Built by run-duplicate-floor-bench.sh with the system compiler.
//
//   read_floor PLAN THREADS [CHUNK_KIB]
//
// PLAN: one file per line, "offset length[,offset length...]<TAB>path".
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: read_floor PLAN THREADS [CHUNK_KIB]\n");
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
    // Only the reading counts, not reading the plan.
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const auto work = [&] {
        const std::unique_ptr<char[]> buffer(new char[chunk]);
        long long read = 0;
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            const int fd = ::open(jobs[i].path.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME);
            if (fd < 0)
                continue;
            for (auto [offset, length] : jobs[i].ranges)
                while (length > 0) {
                    const ssize_t got = ::pread(fd, buffer.get(), std::size_t(std::min<long long>(length, chunk)), offset);
                    if (got <= 0)
                        break;
                    offset += got;
                    length -= got;
                    read += got;
                }
            ::close(fd);
        }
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
    std::printf("%zu files, %lld bytes read, wall %.3f s, cpu %.3f s (user %.3f, sys %.3f)\n", jobs.size(),
                total.load(), wall, user + system, user, system);
    return 0;
}
