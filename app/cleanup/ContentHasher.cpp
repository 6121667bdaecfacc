/*
 * Hashes single files and whole packages with DigestContext, and turns raw digests into text.
 * wholeFileHash checks the recorded size, then streams the file into one digest. packageHash walks
 * the package once and builds one text line per member. It sorts the lines by relative path and
 * hashes them in that order, so the walk's order never changes the result. The comparison of equal
 * contents lives in ContentHasher+EqualContents.cpp, which uses wholeFileHash when a set is too
 * large to compare side by side.
 */
#include "cleanup/ContentHasher.h"

#include "cleanup/ContentReading.h"
#include "platform/FileTreeWalker.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

using namespace contentreading;

// Each byte becomes two lower-case digits, high half first: 0xA7 gives "a7", so the text is always
// twice the digest's length.
std::string ContentHasher::hexDigest(const unsigned char* digest, std::size_t length)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(length * 2, '0');
    for (std::size_t i = 0; i < length; ++i) {
        text[2 * i] = digits[digest[i] >> 4];
        text[2 * i + 1] = digits[digest[i] & 0x0F];
    }
    return text;
}

std::optional<std::string> ContentHasher::wholeFileHash(const std::string& path, std::int64_t recordedSize,
                                                        const CancellationToken& token)
{
    const OpenFile file(path);
    // A file whose length changed since the walk recorded it gets no hash at all, rather than the
    // hash of different bytes.
    if (file.regularFileSize() != recordedSize)
        return std::nullopt;
    ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    DigestContext digest;
    if (!feedWholeFile(file.fd(), digest, recordedSize, token))
        return std::nullopt;
    return digest.finish();
}

std::optional<std::string> ContentHasher::packageHash(const std::string& path, const CancellationToken& token)
{
    struct Line {
        std::string relativePath;
        std::string text;
    };
    std::vector<Line> lines;
    bool failed = false;
    // Every member counts, hidden ones and odd names included: two packages
    // that differ only in a hidden file are not copies, and deleting one of
    // them would lose what only it holds.
    platform::FileTreeWalker walker(platform::FileTreeWalkOptions{.skipHidden = false, .includeInvalidNames = true});
    // The callback cannot return a value, so it sets `failed` and stops the walk; a walk that
    // could not open `path` shows as `opened` false.
    const bool opened = walker.walk(path, [&](const platform::WalkEntry& entry) {
        if (token.isCancelled()) {
            failed = true;
            return platform::WalkDecision::Stop;
        }
        // `relative` keeps the separator that follows the package path, so the members' names stay
        // unique within the package.
        std::string relative = entry.path().substr(path.size());
        // The path's length first: a name may hold ":" or a line feed, and must
        // never read as the end of its line and the start of another.
        std::string text = std::to_string(relative.size()) + ":" + relative;
        const struct statx* status = entry.status();
        switch (entry.kind()) {
        case platform::WalkEntryKind::Directory:
            text += ":/";
            break;
        case platform::WalkEntryKind::RegularFile: {
            const std::string name(entry.name());
            // Opened relative to its parent directory, so the name is not resolved again through
            // the path. The length is counted as the file is read, because no size is recorded for
            // members.
            const OpenFile file(name, entry.parentFd());
            DigestContext digest;
            std::int64_t length = 0;
            if (!file.regularFileSize() || !feedWholeFile(file.fd(), digest, std::nullopt, token, &length)) {
                failed = true;
                return platform::WalkDecision::Stop;
            }
            text += ":" + std::to_string(length) + ":" + digest.finish();
            break;
        }
        case platform::WalkEntryKind::SymbolicLink: {
            std::vector<char> target(4096);
            const std::string name(entry.name());
            const ssize_t got = ::readlinkat(entry.parentFd(), name.c_str(), target.data(), target.size());
            if (got < 0) {
                failed = true;
                return platform::WalkDecision::Stop;
            }
            // The byte count comes first so that the target's bytes cannot merge with the next
            // field.
            text += ":->" + std::to_string(got) + ":" + std::string(target.data(), std::size_t(got));
            break;
        }
        case platform::WalkEntryKind::Other:
            // Other kinds are compared by size alone; a missing status counts as 0.
            text += ":" + std::to_string(status ? status->stx_size : 0);
            break;
        }
        lines.push_back({std::move(relative), std::move(text)});
        return platform::WalkDecision::Continue;
    });
    if (!opened || failed)
        return std::nullopt;
    // Sorting makes the result independent of the order the walker yields entries in.
    std::sort(lines.begin(), lines.end(),
              [](const Line& a, const Line& b) { return a.relativePath < b.relativePath; });
    DigestContext digest;
    for (const Line& line : lines) {
        digest.feed(line.text.data(), line.text.size());
        // Every line ends with a line feed. The length prefix keeps a name containing a line feed
        // from looking like the end of its line.
        digest.feed("\n", 1);
    }
    return digest.finish();
}
