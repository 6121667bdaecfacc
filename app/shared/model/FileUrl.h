#pragma once

#include <nlohmann/json_fwd.hpp>

#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A file URL: an absolute local path, written in JSON as its absolute URL
// string ("file:///Users/a/My%20File.mov"). The path is kept exactly as it was
// given, a trailing "/" included (it marks a folder), so two URLs are equal
// exactly when their URL strings are.
class FileUrl {
public:
    FileUrl() = default;

    static FileUrl fromPath(std::string absolutePath);
    // Accepts "file://" with an empty or "localhost" host and a percent-encoded
    // absolute path; anything else (other schemes, a query or fragment, a bad
    // escape, an embedded NUL) gives nothing.
    static std::optional<FileUrl> fromString(std::string_view absoluteString);

    bool isEmpty() const { return m_path.empty(); }
    // The path as given, a trailing "/" kept.
    const std::string& rawPath() const { return m_path; }
    // The path without a trailing "/" (except for "/" itself).
    std::string path() const;
    std::string absoluteString() const;
    bool hasDirectoryPath() const { return m_path.size() > 1 && m_path.back() == '/'; }

    // "." segments removed and ".." segments resolved, lexically: no link is read.
    FileUrl standardized() const;
    std::string lastPathComponent() const;
    // After the last dot of the last component; empty without a dot.
    std::string pathExtension() const;
    // This URL taken as a folder, with `relative` appended (a trailing "/" in
    // `relative` marks the result as a folder too).
    FileUrl appending(std::string_view relative) const;

    auto operator<=>(const FileUrl&) const = default;

private:
    explicit FileUrl(std::string path) : m_path(std::move(path)) {}

    std::string_view lastPathComponentView() const;

    std::string m_path;
};

// Lexical standardisation of an absolute path text, as FileUrl::standardized does it.
std::string standardizedPath(std::string_view path);

template <>
struct std::hash<FileUrl> {
    std::size_t operator()(const FileUrl& url) const noexcept { return std::hash<std::string>()(url.rawPath()); }
};

void to_json(nlohmann::json& json, const FileUrl& url);
void from_json(const nlohmann::json& json, FileUrl& url);
