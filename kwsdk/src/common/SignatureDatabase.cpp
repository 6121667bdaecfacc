/*
 * Loads signature definitions from text files into a SignatureDatabase. load lists the *.kwdb
 * entries of a folder in name order and hands them to loadFiles, which reads each one as a regular
 * file without following links, parses it line by line, and builds the pattern matcher only once
 * every file is in. parseFile keeps three lists in step: a pattern's bytes go into the shared list
 * later given to the matcher, its length into m_patternLengths and its Signature into
 * m_patternSignatures, all at the same index, which is the index the matcher reports. sha256 lines
 * go into a map keyed by digest.
 */
#include "SignatureDatabase.h"

#include "FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace kwsdk {

namespace {

std::vector<std::string> definitionFiles(int folderFd)
{
    std::vector<std::string> names;
    // fdopendir takes over the descriptor it gets and closedir closes it, so a duplicate keeps
    // folderFd open for the reads that follow.
    const int listingFd = ::dup(folderFd);
    if (listingFd < 0)
        return names;
    DIR* folder = ::fdopendir(listingFd);
    if (!folder) {
        ::close(listingFd);
        return names;
    }
    while (const dirent* entry = ::readdir(folder)) {
        if (SignatureDatabase::isDefinitionFileName(entry->d_name))
            names.push_back(entry->d_name);
    }
    ::closedir(folder);
    // Sorting fixes the load order, and with it the pattern indices, whatever order readdir
    // returns.
    std::sort(names.begin(), names.end());
    return names;
}

bool parseSeverity(const std::string& text, bool& suspicious)
{
    if (text == "infected")
        suspicious = false;
    else if (text == "suspicious")
        suspicious = true;
    else
        return false;
    return true;
}

bool parseCure(const std::string& text, Cure& cure)
{
    if (text == "none")
        cure = Cure::none;
    else if (text == "truncate")
        cure = Cure::truncate;
    else
        return false;
    return true;
}

} // namespace

bool SignatureDatabase::isDefinitionFileName(const std::string& name)
{
    // "a.kwdb" passes; ".kwdb" (size 5) and ".x.kwdb" do not.
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".kwdb") == 0 && name[0] != '.';
}

std::unique_ptr<SignatureDatabase> SignatureDatabase::load(const std::string& folder, std::string& error)
{
    UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.valid()) {
        error = "cannot open the definitions folder " + folder + ": " + std::strerror(errno);
        return nullptr;
    }
    std::vector<DefinitionFile> files;
    // Each DefinitionFile borrows folderFd's descriptor, which stays open until loadFiles has
    // returned.
    for (auto& name : definitionFiles(folderFd.get()))
        files.push_back({folderFd.get(), std::move(name)});
    if (files.empty()) {
        error = "no definition files (*.kwdb) in " + folder;
        return nullptr;
    }
    return loadFiles(files, error);
}

std::unique_ptr<SignatureDatabase> SignatureDatabase::loadFiles(const std::vector<DefinitionFile>& files,
                                                                std::string& error)
{
    if (files.empty()) {
        error = "no definition files (*.kwdb)";
        return nullptr;
    }
    auto database = std::make_unique<SignatureDatabase>();
    std::vector<std::string> patterns;
    for (const auto& file : files) {
        std::string contents;
        // followLinks is false, so a definition file reached through a symbolic link is refused.
        if (readRegularFile(file.folderFd, file.name, maxFileBytes, false, contents) != ReadFailure::none) {
            error = "cannot read the definition file " + file.name;
            return nullptr;
        }
        // An error in any file stops the whole load: no database built from part of the set is
        // returned.
        if (!database->parseFile(file.name, contents, patterns, error))
            return nullptr;
    }
    if (database->signatureCount() == 0) {
        error = "the definition files hold no signature";
        return nullptr;
    }
    // With sha256 lines only, the matcher stays unbuilt and matcher().empty() is true.
    if (!patterns.empty() && !database->m_matcher.build(patterns, error))
        return nullptr;
    return database;
}

bool SignatureDatabase::parseFile(const std::string& fileName, const std::string& contents,
                                  std::vector<std::string>& patterns, std::string& error)
{
    std::istringstream lines(contents);
    std::string line;
    size_t lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        const auto where = [&] { return fileName + ":" + std::to_string(lineNumber) + ": "; };
        // A '#' anywhere ends the line's content, so a signature name cannot hold one.
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream fields(line);
        std::string kind, type, severity, cure, data;
        // Blank and comment-only lines yield no first field and are skipped.
        if (!(fields >> kind))
            continue;
        Signature signature;
        if (!(fields >> type >> severity >> cure >> data)) {
            error = where() + "expected six fields";
            return false;
        }
        // The name is the rest of the line after the fifth field, inner blanks kept and trailing
        // blanks trimmed.
        std::getline(fields >> std::ws, signature.name);
        while (!signature.name.empty() && std::isspace(static_cast<unsigned char>(signature.name.back())))
            signature.name.pop_back();
        char* end = nullptr;
        const long typeValue = std::strtol(type.c_str(), &end, 10);
        // strtol must consume the whole type field: "12x" leaves end at 'x' and fails; values run
        // from 0 to the int32_t maximum.
        if (signature.name.empty() || *end != '\0' || typeValue < 0 || typeValue > 0x7fffffff
            || !parseSeverity(severity, signature.suspicious) || !parseCure(cure, signature.cure)) {
            error = where() + "malformed signature";
            return false;
        }
        signature.threatType = static_cast<int32_t>(typeValue);
        std::string bytes;
        if (!fromHex(data, bytes)) {
            error = where() + "the signature data is not hexadecimal";
            return false;
        }
        if (kind == "pattern") {
            if (bytes.size() < minPatternBytes || bytes.size() > maxPatternBytes) {
                error = where() + "a pattern must hold " + std::to_string(minPatternBytes) + " to "
                    + std::to_string(maxPatternBytes) + " bytes";
                return false;
            }
            // These three pushes give the pattern's length, bytes and signature the same index.
            m_patternLengths.push_back(bytes.size());
            patterns.push_back(std::move(bytes));
            m_patternSignatures.push_back(std::move(signature));
        } else if (kind == "sha256") {
            if (bytes.size() != 32 || signature.cure != Cure::none) {
                error = where() + "a sha256 signature needs 32 bytes and no cure";
                return false;
            }
            Sha256Digest digest;
            std::memcpy(digest.data(), bytes.data(), digest.size());
            // emplace keeps the first signature for a digest; a later line with the same hash is
            // not stored.
            m_hashSignatures.emplace(digest, std::move(signature));
        } else {
            error = where() + "unknown signature kind '" + kind + "'";
            return false;
        }
    }
    return true;
}

const Signature* SignatureDatabase::findHash(const Sha256Digest& digest) const
{
    const auto found = m_hashSignatures.find(digest);
    // Null when no sha256 line names this digest.
    return found == m_hashSignatures.end() ? nullptr : &found->second;
}

} // namespace kwsdk
