// The automatic body mode's JSON check on a 64 MiB array, against parsing
// the same text into a tree with the JSON library (what the check replaced).
// Prints the time of each and the memory the process gained during it.
#include <chrono>
#include <cstdio>
#include <jansson.h>
#include <string>
#include <sys/resource.h>

#include "json_check.h"

namespace {

constexpr size_t kTextBytes = 64u * 1024 * 1024;

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string arrayOfRecords(size_t bytes)
{
    std::string text = "[";
    for (int i = 0; text.size() < bytes - 128; ++i)
        text += "{\"id\":" + std::to_string(i) + ",\"sha256\":\"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"," +
                "\"score\":" + std::to_string(i % 100) + ".5,\"clean\":true,\"tags\":[\"pe\",\"x64\"]},";
    text.back() = ']';
    return text;
}

} // namespace

int main()
{
    std::string text = arrayOfRecords(kTextBytes);
    long base = peakKilobytes();
    auto start = std::chrono::steady_clock::now();
    bool json = kwvc_json_check(text.data(), text.size());
    double checkSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long afterCheck = peakKilobytes();

    start = std::chrono::steady_clock::now();
    json_error_t error;
    json_t *tree = json_loadb(text.data(), text.size(), 0, &error);
    double treeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long afterTree = peakKilobytes();
    json_decref(tree);

    printf("JSON check of a %.0f MiB array (automatic body mode)\n", text.size() / 1048576.0);
    printf("  one-pass check: %.3f s (%.0f MiB/s), answer %s, peak memory +%ld KiB\n", checkSeconds,
           text.size() / 1048576.0 / checkSeconds, json ? "JSON" : "not JSON", afterCheck - base);
    printf("  parse to a tree: %.3f s, answer %s, peak memory +%ld KiB\n", treeSeconds, tree ? "JSON" : "not JSON",
           afterTree - afterCheck);
    printf("  ratio tree/check time: %.1f\n", treeSeconds / checkSeconds);
    return 0;
}
