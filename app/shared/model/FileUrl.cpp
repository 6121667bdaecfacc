#include "shared/model/FileUrl.h"

#include "shared/model/JsonCoding.h"

#include <vector>

namespace {

// Letters, digits and the marks listed below are written as they are; every other byte, '%' itself
// included, is escaped.
bool isAllowedInPath(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) != std::string_view::npos;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Needs two characters after '%': "%4" at the end of the text gives nothing.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Example: "%20" gives 2 * 16 + 0 = 32, a space; the index then skips both hex digits.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

} // namespace

FileUrl FileUrl::fromPath(std::string absolutePath)
{
    return FileUrl(std::move(absolutePath));
}

std::optional<FileUrl> FileUrl::fromString(std::string_view absoluteString)
{
    constexpr std::string_view scheme = "file://";
    if (absoluteString.substr(0, scheme.size()) != scheme)
        return std::nullopt;
    auto rest = absoluteString.substr(scheme.size());
    constexpr std::string_view localhost = "localhost";
    if (rest.substr(0, localhost.size()) == localhost)
        rest.remove_prefix(localhost.size());
    if (rest.empty() || rest.front() != '/')
        return std::nullopt;
    // Checked before decoding, so only raw '?' and '#' are refused; their escaped forms decode
    // into the path.
    if (rest.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    auto path = percentDecoded(rest);
    if (!path || path->find('\0') != std::string::npos)
        return std::nullopt;
    return FileUrl(std::move(*path));
}

std::string FileUrl::path() const
{
    // Example: "/a/b/" gives "/a/b", while "/" stays "/" because hasDirectoryPath needs more than
    // one character.
    if (hasDirectoryPath())
        return m_path.substr(0, m_path.size() - 1);
    return m_path;
}

std::string FileUrl::absoluteString() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "file://";
    text.reserve(text.size() + m_path.size());
    for (const unsigned char c : m_path) {
        if (isAllowedInPath(c)) {
            text += static_cast<char>(c);
        } else {
            text += '%';
            // Upper-case hex of the byte's high then low four bits: a space, 0x20, gives "%20".
            text += digits[c >> 4];
            text += digits[c & 0xF];
        }
    }
    return text;
}

std::string standardizedPath(std::string_view path)
{
    const bool absolute = !path.empty() && path.front() == '/';
    const bool trailingSlash = path.size() > 1 && path.back() == '/';
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    // Using <= lets the segment after the last '/' (possibly empty) be read once; start then
    // passes the end and the loop stops.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const auto segment = path.substr(start, end - start);
        // ".." drops the previous segment; at the root of an absolute path it is discarded, while
        // a relative path keeps it and any further ".." after it.
        if (segment == "..") {
            if (!segments.empty() && segments.back() != "..")
                segments.pop_back();
            else if (!absolute)
                segments.push_back(segment);
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            result += '/';
        result += segments[i];
    }
    // Example: "/a/./b/../c/" gives "/a/c/"; "/a/../" gives "/" since no segment is left for the
    // slash to follow.
    if (trailingSlash && !segments.empty())
        result += '/';
    return result;
}

FileUrl FileUrl::standardized() const
{
    return FileUrl(standardizedPath(m_path));
}

std::string FileUrl::lastPathComponent() const
{
    return std::string(lastPathComponentView());
}

// A view into m_path: the scans ask every file found for its extension, and
// copying the path twice for it cost more than the rest of the sorting.
std::string_view FileUrl::lastPathComponentView() const
{
    std::string_view trimmed = m_path;
    if (hasDirectoryPath())
        trimmed.remove_suffix(1);
    // The root is its own last component.
    if (trimmed == "/")
        return trimmed;
    const auto slash = trimmed.rfind('/');
    return slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string FileUrl::pathExtension() const
{
    const std::string_view name = lastPathComponentView();
    const auto dot = name.rfind('.');
    // A leading dot names a hidden file, not an extension; a trailing dot gives none either.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return {};
    return std::string(name.substr(dot + 1));
}

FileUrl FileUrl::appending(std::string_view relative) const
{
    std::string joined = m_path;
    // Exactly one '/' joins the two: "/a" with "/b/" gives "/a/b/", and an empty URL gives "/b/".
    if (joined.empty() || joined.back() != '/')
        joined += '/';
    while (!relative.empty() && relative.front() == '/')
        relative.remove_prefix(1);
    joined += relative;
    return FileUrl(std::move(joined));
}

void to_json(nlohmann::json& json, const FileUrl& url)
{
    json = url.absoluteString();
}

void from_json(const nlohmann::json& json, FileUrl& url)
{
    std::string text;
    jsoncoding::readValue(json, text);
    auto parsed = FileUrl::fromString(text);
    if (!parsed)
        throw DecodingError::dataCorrupted("Invalid URL string.");
    url = std::move(*parsed);
}
