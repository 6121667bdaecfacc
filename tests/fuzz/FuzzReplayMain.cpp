// Runs a fuzz target without the fuzzing engine, for the ordinary build and
// its test run: every file of the seed corpus as it is, then a fixed number
// of mutations of them drawn from a fixed seed, so that a run is the same run
// every time and is bounded by its count, never by a clock. The real
// coverage-guided fuzzer runs the same entry point (tools/fuzz.sh).
//
//   <target> [--runs N] [--seed S] <corpus folder or file>...
//
// A target that finds a fault stops the program (an assertion, a crash or a
// sanitizer report); the mutation that did it is written first to
// "fuzz-replay-last-input" in the current folder, to be kept as a seed.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void collect(const fs::path& path, std::vector<std::string>& inputs)
{
    if (fs::is_directory(path)) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(path))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            inputs.push_back(readWhole(file));
    } else if (fs::is_regular_file(path)) {
        inputs.push_back(readWhole(path));
    } else {
        std::cerr << "fuzz-replay: no corpus at " << path << "\n";
        std::exit(2);
    }
}

// Bytes that matter to the stored formats: structure, quotes, escapes,
// signs, digits at the edges of the integer types, and bytes that are not
// text.
const std::vector<std::string>& tokens()
{
    static const std::vector<std::string> all = {
        "{", "}", "[", "]", ":", ",", "\"", "\\", "\\u0000", "\\ud800", "null", "true", "false", "-", "0",
        "1e308", "-1", "9223372036854775807", "-9223372036854775808", "18446744073709551616", "4294967296",
        "0.5", "\n", "\r\n", "=", "[General]", "@ByteArray(", "@Variant(", "@DateTime(", ")", "%", "\xff", "\xc3",
        std::string(1, '\0'), "#", " ", "pattern", "sha256", "infected", "none", "truncate", "\t",
    };
    return all;
}

std::string mutated(const std::vector<std::string>& corpus, std::mt19937_64& random)
{
    const auto pick = [&](std::size_t bound) { return bound == 0 ? 0 : std::size_t(random() % bound); };
    std::string bytes = corpus[pick(corpus.size())];
    const int edits = 1 + int(pick(4));
    for (int edit = 0; edit < edits; ++edit) {
        const std::size_t at = pick(bytes.size() + 1);
        switch (pick(7)) {
        case 0: // flip a bit
            if (!bytes.empty())
                bytes[pick(bytes.size())] ^= char(1 << pick(8));
            break;
        case 1: // a random byte
            bytes.insert(at, 1, char(random()));
            break;
        case 2: // cut a stretch out
            bytes.erase(at, pick(bytes.size() - at + 1));
            break;
        case 3: // cut short
            bytes.resize(at);
            break;
        case 4: // a token
            bytes.insert(at, tokens()[pick(tokens().size())]);
            break;
        case 5: { // a stretch of itself, again
            const std::size_t from = pick(bytes.size() + 1);
            const std::string stretch = bytes.substr(from, pick(64));
            bytes.insert(at, stretch);
            break;
        }
        default: { // the head of one input with the tail of another
            const std::string& other = corpus[pick(corpus.size())];
            bytes = bytes.substr(0, at) + other.substr(pick(other.size() + 1));
            break;
        }
        }
    }
    return bytes;
}

void keep(const std::string& input)
{
    std::ofstream out("fuzz-replay-last-input", std::ios::binary | std::ios::trunc);
    out << input;
}

void run(const std::string& input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    long runs = 1000;
    std::uint64_t seed = 49;
    std::vector<std::string> corpus;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--runs" && index + 1 < argc)
            runs = std::strtol(argv[++index], nullptr, 10);
        else if (argument == "--seed" && index + 1 < argc)
            seed = std::strtoull(argv[++index], nullptr, 10);
        else
            collect(argument, corpus);
    }
    if (corpus.empty()) {
        std::cerr << "fuzz-replay: usage: " << argv[0] << " [--runs N] [--seed S] <corpus>...\n";
        return 2;
    }
    for (const std::string& input : corpus)
        run(input);
    std::mt19937_64 random(seed);
    for (long count = 0; count < runs; ++count) {
        const std::string input = mutated(corpus, random);
        keep(input);
        run(input);
    }
    std::remove("fuzz-replay-last-input");
    std::cout << "fuzz-replay: " << corpus.size() << " seeds and " << runs << " mutations ran clean\n";
    return 0;
}
