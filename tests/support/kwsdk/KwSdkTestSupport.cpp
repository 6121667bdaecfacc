/*
 * Test helpers for the kwsdk tests: a temporary folder removed with its contents, whole-file
 * writing and reading, a call given a deadline and then freed from FIFO waits, and lookup of byte
 * patterns by signature name in the definitions file under the test source folder.
 */
#include "support/kwsdk/KwSdkTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>

namespace kwsdktest {

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (fs::temp_directory_path() / "kwsdk-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(m_path, ignored);
}

void writeFile(const std::string& path, const std::string& contents, unsigned mode)
{
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary, closed at the end of this statement, so the contents are written
    // before chmod.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
    ::chmod(path.c_str(), mode);
}

std::string readFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::stringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

std::optional<int32_t> callWithin(int seconds, const std::vector<std::string>& fifos,
                                  const std::function<int32_t()>& call)
{
    auto result = std::async(std::launch::async, call);
    if (result.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready)
        return result.get();
    // Repeated: a call may block on the next FIFO once the first lets it go.
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        for (const auto& fifo : fifos) {
            // Opening a FIFO for writing releases a reader blocked in open; O_NONBLOCK makes the
            // open fail instead of waiting when no reader is there.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
    }
    // get() rethrows anything the call threw; otherwise nullopt tells the caller the deadline
    // passed.
    result.get();
    return std::nullopt;
}

namespace {

std::string decodeHex(const std::string& hex)
{
    std::string bytes;
    // Two hex digits per byte: "0aff" gives bytes 0x0a and 0xff; a trailing odd digit is ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string patternOf(const std::string& signatureName)
{
    std::ifstream definitions(std::string(TEST_SOURCE_DIR) + "/kwsdk/definitions/testset.kwdb");
    std::string line;
    while (std::getline(definitions, line)) {
        std::istringstream fields(line);
        std::string kind, type, severity, cure, data, name;
        // Lines with fewer than six fields fail extraction and are skipped.
        if (fields >> kind >> type >> severity >> cure >> data >> name && kind == "pattern" && name == signatureName)
            return decodeHex(data);
    }
    throw std::runtime_error("no pattern " + signatureName + " in the shipped definitions");
}

} // namespace

std::string standardTestFile() { return patternOf("Test.File.AntivirusStandard"); }
std::string appendedPayloadMarker() { return patternOf("Test.File.AppendedPayload"); }
std::string wholeFileSample() { return "Vuruvizid whole-file test sample: suspicious\n"; }

} // namespace kwsdktest
