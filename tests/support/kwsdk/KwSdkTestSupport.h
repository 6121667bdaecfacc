#pragma once

#include "kwsdk/KwSdk.h"

#include <dlfcn.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kwsdktest {

namespace fs = std::filesystem;

// The SDK folder of the build tree.
inline std::string sdkDir() { return KWSDK_LIBRARY_DIR; }
inline std::string shippedFeedDir() { return KWSDK_FEED_DIR; }

// One SDK library opened the way the application opens it.
class Library {
public:
    explicit Library(const std::string& fileName)
        : m_handle(::dlopen((sdkDir() + "/" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle)
            throw std::runtime_error(::dlerror());
    }
    ~Library() { ::dlclose(m_handle); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    template<typename Function>
    Function get(const char* name) const
    {
        void* symbol = ::dlsym(m_handle, name);
        if (!symbol)
            throw std::runtime_error(std::string("missing export ") + name);
        return reinterpret_cast<Function>(symbol);
    }

private:
    void* m_handle;
};

// A fresh folder under the system's temporary folder, removed afterwards.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    const std::string& path() const { return m_path; }
    std::string file(const std::string& relative) const { return m_path + "/" + relative; }

private:
    std::string m_path;
};

void writeFile(const std::string& path, const std::string& contents, unsigned mode = 0644);
std::string readFile(const std::string& path);

// Runs `call` on a thread of its own and gives it `seconds`. A call still
// waiting then on one of `fifos` (a blocking open or read) is released by
// opening the FIFO's write end, so that a test showing a hang fails instead
// of hanging; the answer is then none.
std::optional<int32_t> callWithin(int seconds, const std::vector<std::string>& fifos,
                                  const std::function<int32_t()>& call);

// The test patterns of the shipped definitions, decoded from their hex form,
// so that no test source holds a detectable byte string.
std::string standardTestFile();
std::string appendedPayloadMarker();
std::string wholeFileSample();

} // namespace kwsdktest
