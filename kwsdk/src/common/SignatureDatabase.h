#pragma once

#include "Sha256.h"
#include "PatternMatcher.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kwsdk {

// How an infected file can be repaired.
enum class Cure {
    none,
    // The pattern marks the start of a payload appended to a harmless file:
    // cutting the file at the pattern's first byte removes it.
    truncate,
};

struct Signature {
    std::string name;
    int32_t threatType = 0;
    bool suspicious = false;
    Cure cure = Cure::none;
};

// The loaded definitions: every "*.kwdb" file of the definitions folder.
//
// One signature per line, fields separated by blanks, '#' starts a comment:
//   pattern <type> <infected|suspicious> <none|truncate> <hex bytes> <name>
//   sha256  <type> <infected|suspicious> none           <64 hex>    <name>
// A pattern matches anywhere in a file; a sha256 line matches the whole file.
class SignatureDatabase {
public:
    static constexpr size_t minPatternBytes = 4;
    static constexpr size_t maxPatternBytes = 4096;
    static constexpr size_t maxFileBytes = 64 * 1024 * 1024;

    static std::unique_ptr<SignatureDatabase> load(const std::string& folder, std::string& error);

    // One definitions file by its name in an open folder.
    struct DefinitionFile {
        int folderFd;
        std::string name;
    };
    // Loads exactly these files, in this order (the updater checks a set it
    // is about to install this way, without touching the running engine).
    static std::unique_ptr<SignatureDatabase> loadFiles(const std::vector<DefinitionFile>& files, std::string& error);

    // "*.kwdb", not hidden: the names the engine loads from its folder.
    static bool isDefinitionFileName(const std::string& name);

    const PatternMatcher& matcher() const { return m_matcher; }
    const Signature& patternSignature(uint32_t index) const { return m_patternSignatures[index]; }
    size_t patternLength(uint32_t index) const { return m_patternLengths[index]; }
    bool hasHashes() const { return !m_hashSignatures.empty(); }
    const Signature* findHash(const Sha256Digest& digest) const;
    size_t signatureCount() const { return m_patternSignatures.size() + m_hashSignatures.size(); }

private:
    bool parseFile(const std::string& fileName, const std::string& contents, std::vector<std::string>& patterns,
                   std::string& error);

    struct DigestHash {
        size_t operator()(const Sha256Digest& digest) const
        {
            size_t value;
            static_assert(sizeof value <= sizeof(Sha256Digest));
            __builtin_memcpy(&value, digest.data(), sizeof value);
            return value;
        }
    };

    PatternMatcher m_matcher;
    std::vector<Signature> m_patternSignatures;
    std::vector<size_t> m_patternLengths;
    std::unordered_map<Sha256Digest, Signature, DigestHash> m_hashSignatures;
};

} // namespace kwsdk
