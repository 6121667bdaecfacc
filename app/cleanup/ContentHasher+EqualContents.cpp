#include "cleanup/ContentHasher.h"

#include "cleanup/ContentNameDigest.h"
#include "cleanup/ContentReading.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

using namespace contentreading;

namespace {

// The first chunk read after the probes; each next one doubles, up to this or
// each file's share of the thread's buffer: files that differ early cost
// little, equal ones are read in large steps.
constexpr std::size_t firstChunkBytes = 64u << 10;
constexpr std::size_t largestChunkBytes = 128u << 10;
static_assert(threadBufferBytes / ContentHasher::maxFilesComparedSideBySide >= std::size_t(ContentHasher::probeBytes));

struct Member {
    std::size_t index;  // into the caller's files
    const OpenFile* file;
    bool mayHaveHoles = true;
    char* share = nullptr;  // this member's share of the thread's buffer
    // The share holds the whole file, each range at its own offset; otherwise
    // every range read reuses the share's start.
    bool holdsWholeFile = false;

    char* bytesAt(std::int64_t offset) const { return holdsWholeFile ? share + offset : share; }
};

// Members whose bytes read so far are equal, and the digest of those bytes
// that will name them if they stay equal to the end. No digest while every
// member's share holds its whole file: the name is hashed from there once the
// set is known, so a set that splits half-way has hashed nothing in vain.
struct EqualSoFar {
    std::vector<Member*> members;
    std::optional<ContentNameDigest> name;
};

// Reads [offset, offset + length) of every member and splits each class into
// the members that read equal bytes. A member that cannot read the whole range
// (unreadable, or shorter than the walk recorded) drops out, and so does a
// class left with one member. The classes left are fed the range for their
// names: a class that splits gives each part a copy of the digest so far.
std::vector<EqualSoFar> splitByRange(std::vector<EqualSoFar> classes, std::int64_t offset, std::size_t length)
{
    std::vector<EqualSoFar> parts;
    for (EqualSoFar& group : classes) {
        const std::size_t first = parts.size();
        for (Member* member : group.members) {
            if (readAt(member->file->fd(), member->bytesAt(offset), length, offset) != ssize_t(length))
                continue;
            const auto same = std::find_if(parts.begin() + std::ptrdiff_t(first), parts.end(), [&](const EqualSoFar& part) {
                return std::memcmp(part.members.front()->bytesAt(offset), member->bytesAt(offset), length) == 0;
            });
            if (same != parts.end())
                same->members.push_back(member);
            else if (parts.size() == first)
                parts.push_back({{member}, std::move(group.name)});
            else
                parts.push_back({{member}, parts[first].name});
        }
    }
    std::erase_if(parts, [](const EqualSoFar& part) { return part.members.size() < 2; });
    for (EqualSoFar& part : parts)
        if (part.name)
            part.name->feed(offset, part.members.front()->bytesAt(offset), length);
    return parts;
}

// Where the hole that every member still compared has at `offset` ends (at
// most `end`): zeros in all of them, equal without being read. A hole in some
// members only is read like data, so a hole still equals written zeros. A
// member without holes settles it without a system call.
std::int64_t sharedHoleEnd(const std::vector<EqualSoFar>& classes, std::int64_t offset, std::int64_t end)
{
    for (const EqualSoFar& group : classes)
        for (const Member* member : group.members)
            if (!member->mayHaveHoles)
                return offset;
    for (const EqualSoFar& group : classes)
        for (const Member* member : group.members) {
            end = holeEnd(member->file->fd(), offset, end);
            if (end == offset)
                return offset;
        }
    return end;
}

// The name of a set whose files are held whole.
std::string wholeDigest(const Member& member, std::int64_t size)
{
    DigestContext digest;
    digest.feed(member.bytesAt(0), std::size_t(size));
    return digest.finish();
}

// At most maxFilesComparedSideBySide files, all open at once: `files[i]` is
// the file of index `indexes[i]`.
std::vector<ContentHasher::EqualContent> compareOpenFiles(const std::vector<const OpenFile*>& files,
                                                          const std::vector<std::size_t>& indexes, std::int64_t size,
                                                          const CancellationToken& token)
{
    std::vector<Member> members;
    members.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (const auto status = files[i]->regularStatus(); status && status->size == size)
            members.push_back({indexes[i], files[i], status->mayHaveHoles});
    }
    if (members.size() < 2)
        return {};
    // Files named by their whole content are held whole when the buffer has
    // room for every one of them (two always fit).
    const bool holdWholeFiles = size <= ContentHasher::largestFileNamedWhole
                                && std::int64_t(threadBufferBytes / members.size()) >= size;
    const std::size_t share = holdWholeFiles ? threadBufferBytes / members.size()
                                             : std::min(largestChunkBytes, threadBufferBytes / members.size());
    std::vector<EqualSoFar> classes;
    classes.push_back({{}, holdWholeFiles ? std::nullopt : std::optional<ContentNameDigest>(size)});
    for (std::size_t i = 0; i < members.size(); ++i) {
        members[i].share = threadBuffer() + i * share;
        members[i].holdsWholeFile = holdWholeFiles;
        classes.front().members.push_back(&members[i]);
    }

    // The start and the end tell most unequal files apart; then the middle.
    const std::int64_t head = std::min(ContentHasher::probeBytes, size);
    classes = splitByRange(std::move(classes), 0, std::size_t(head));
    std::int64_t middleEnd = size;
    if (size - head > ContentHasher::probeBytes) {
        middleEnd = size - ContentHasher::probeBytes;
        classes = splitByRange(std::move(classes), middleEnd, std::size_t(ContentHasher::probeBytes));
    }
    const std::size_t largestChunk = std::min(largestChunkBytes, share);
    std::size_t chunk = std::min(firstChunkBytes, largestChunk);
    for (std::int64_t offset = head; offset < middleEnd && !classes.empty();) {
        if (token.isCancelled())
            return {};
        if (const std::int64_t skipped = sharedHoleEnd(classes, offset, middleEnd); skipped > offset) {
            for (EqualSoFar& group : classes) {
                if (group.name)
                    group.name->feedZeros(offset, skipped - offset);
                else
                    for (Member* member : group.members)
                        std::memset(member->bytesAt(offset), 0, std::size_t(skipped - offset));
            }
            offset = skipped;
            continue;
        }
        const std::size_t length = std::size_t(std::min<std::int64_t>(std::int64_t(chunk), middleEnd - offset));
        classes = splitByRange(std::move(classes), offset, length);
        offset += std::int64_t(length);
        chunk = std::min(chunk * 2, largestChunk);
    }

    // Equal to the last byte, and named by what was read on the way or by the
    // whole files held.
    std::vector<ContentHasher::EqualContent> equal;
    for (EqualSoFar& group : classes) {
        // A file written to while it was read is not a copy of anything.
        std::erase_if(group.members, [size](const Member* member) { return member->file->regularFileSize() != size; });
        if (group.members.size() < 2 || (group.name && !group.name->isComplete()))
            continue;
        ContentHasher::EqualContent found{group.name ? group.name->finish() : wholeDigest(*group.members.front(), size), {}};
        for (const Member* member : group.members)
            found.members.push_back(member->index);
        equal.push_back(std::move(found));
    }
    return token.isCancelled() ? std::vector<ContentHasher::EqualContent>{} : equal;
}

// At most maxFilesComparedSideBySide files of `paths`, opened all at once.
std::vector<ContentHasher::EqualContent> compareSideBySide(const std::vector<std::string>& paths,
                                                           const std::vector<std::size_t>& indexes, std::int64_t size,
                                                           const CancellationToken& token)
{
    std::vector<OpenFile> opened;
    opened.reserve(indexes.size());
    std::vector<const OpenFile*> files;
    for (const std::size_t index : indexes)
        files.push_back(&opened.emplace_back(paths[index]));
    return compareOpenFiles(files, indexes, size, token);
}

// Too many files to hold open at once: only one file of each set that still
// agrees after the probes is open at a time, and each is hashed whole, equal
// digests making the sets.
std::vector<ContentHasher::EqualContent> equalDigests(const std::vector<std::string>& paths,
                                                      const std::vector<std::size_t>& indexes, std::int64_t size,
                                                      const CancellationToken& token)
{
    std::map<std::string, std::vector<std::size_t>> byDigest;
    for (const std::size_t index : indexes) {
        if (token.isCancelled())
            return {};
        if (const auto digest = ContentHasher::wholeFileHash(paths[index], size, token))
            byDigest[*digest].push_back(index);
    }
    std::vector<ContentHasher::EqualContent> equal;
    for (auto& [digest, members] : byDigest)
        if (members.size() >= 2)
            equal.push_back({digest, std::move(members)});
    return equal;
}

// Files of one size sorted by a fingerprint of their start and end, one file
// open at a time. Equal fingerprints only make candidates; the comparison or the
// whole digest that follows decides.
std::vector<std::vector<std::size_t>> groupsByProbes(const std::vector<std::string>& paths, std::int64_t size,
                                                     const CancellationToken& token)
{
    const std::int64_t head = std::min(ContentHasher::probeBytes, size);
    const std::int64_t tailStart = std::max(head, size - ContentHasher::probeBytes);
    const std::size_t probed = std::size_t(head + (size - tailStart));
    char* const buffer = threadBuffer();
    std::map<std::size_t, std::vector<std::size_t>> byProbe;
    for (std::size_t index = 0; index < paths.size() && !token.isCancelled(); ++index) {
        const OpenFile file(paths[index]);
        if (file.regularFileSize() != size || readAt(file.fd(), buffer, std::size_t(head), 0) != head
            || readAt(file.fd(), buffer + head, std::size_t(size - tailStart), tailStart) != size - tailStart)
            continue;
        byProbe[std::hash<std::string_view>{}(std::string_view(buffer, probed))].push_back(index);
    }
    std::vector<std::vector<std::size_t>> groups;
    for (auto& [fingerprint, members] : byProbe)
        if (members.size() >= 2)
            groups.push_back(std::move(members));
    return groups;
}

} // namespace

std::vector<ContentHasher::EqualContent> ContentHasher::equalContents(const std::vector<std::string>& paths,
                                                                      std::int64_t size, const CancellationToken& token)
{
    std::vector<std::vector<std::size_t>> groups;
    if (paths.size() <= maxFilesComparedSideBySide) {
        groups.emplace_back(paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i)
            groups.front()[i] = i;
    } else {
        groups = groupsByProbes(paths, size, token);
    }
    std::vector<EqualContent> equal;
    for (const std::vector<std::size_t>& group : groups) {
        std::vector<EqualContent> found = group.size() <= maxFilesComparedSideBySide
                                              ? compareSideBySide(paths, group, size, token)
                                              : equalDigests(paths, group, size, token);
        std::move(found.begin(), found.end(), std::back_inserter(equal));
    }
    if (token.isCancelled())
        return {};
    std::sort(equal.begin(), equal.end(),
              [](const EqualContent& a, const EqualContent& b) { return a.members.front() < b.members.front(); });
    return equal;
}

bool ContentHasher::equalOpenFiles(const contentreading::OpenFile& first, const contentreading::OpenFile& second,
                                   std::int64_t size, const CancellationToken& token)
{
    return !compareOpenFiles({&first, &second}, {0, 1}, size, token).empty();
}
