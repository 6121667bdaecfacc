#pragma once

#include "screens/review/ReviewHost.h"

#include "engine/contracts/CleanupDataProviding.h"
#include "shared/logging/LogCapture.h"

#include <QCoreApplication>
#include <QStringList>

#include <vector>

// A provider whose findings a test sets, with its counters at 0 as the real
// providers keep them.
class FakeReviewProvider final : public CleanupDataProviding {
public:
    const std::vector<GroupedCleanupSnapshot::Group>& junkGroups() const override { return junk; }
    int junkVersion() const override { return m_junkVersion.value(); }
    Publisher<int> junkVersionPublisher() const override { return m_junkVersion; }
    const std::vector<GroupedCleanupSnapshot::DuplicateGroup>& duplicateGroups() const override { return duplicates; }
    int duplicateVersion() const override { return m_duplicateVersion.value(); }
    Publisher<int> duplicateVersionPublisher() const override { return m_duplicateVersion; }
    const std::vector<GroupedCleanupSnapshot::Group>& largeOldGroups() const override { return largeOld; }
    int largeOldVersion() const override { return m_largeOldVersion.value(); }
    Publisher<int> largeOldVersionPublisher() const override { return m_largeOldVersion; }

    void setDuplicateVersion(int version) { m_duplicateVersion.set(version); }
    void setLargeOldVersion(int version) { m_largeOldVersion.set(version); }

    std::vector<GroupedCleanupSnapshot::Group> junk;
    std::vector<GroupedCleanupSnapshot::Group> largeOld;
    std::vector<GroupedCleanupSnapshot::DuplicateGroup> duplicates;

private:
    PublishedValue<int> m_junkVersion{0};
    PublishedValue<int> m_duplicateVersion{0};
    PublishedValue<int> m_largeOldVersion{0};
};

// A host that records what it was handed and starts a fix only when told to.
class FakeReviewHost final : public ReviewHost {
public:
    explicit FakeReviewHost(const CleanupDataProviding& provider)
        : ReviewHost([this] { ++backSteps; })
        , m_provider(provider)
    {
    }

    const CleanupDataProviding& provider() const override { return m_provider; }
    bool cleanSelectedJunk(std::vector<JunkFileGroup> groups) override
    {
        junkHandOffs.push_back(groups);
        return start();
    }
    bool cleanSelectedLargeOld(std::vector<FileUrl> urls) override
    {
        largeOldHandOffs.push_back(urls);
        return start();
    }
    bool cleanSelectedDuplicates(std::vector<FileUrl> urls, std::vector<std::string> setsLosingEveryCopy) override
    {
        duplicateHandOffs.push_back(urls);
        duplicateSetsLosingEveryCopy.push_back(setsLosingEveryCopy);
        return start();
    }
    // The fix ends as `status` says.
    void finish(ActionStatus status) { setStatus(status); }

    bool startsFixes = true;
    int backSteps = 0;
    std::vector<std::vector<JunkFileGroup>> junkHandOffs;
    std::vector<std::vector<FileUrl>> largeOldHandOffs;
    std::vector<std::vector<FileUrl>> duplicateHandOffs;
    std::vector<std::vector<std::string>> duplicateSetsLosingEveryCopy;

private:
    bool start()
    {
        if (!startsFixes || isFixing())
            return false;
        setStatus(ActionStatus::fixing);
        return true;
    }

    const CleanupDataProviding& m_provider;
};

// The review's lines on the shared view model's logger, without the level
// and category the logger puts before each.
inline QStringList reviewLines(const LogCapture& capture)
{
    const QString category = QStringLiteral("📊 Dashboard/sharedViewModel");
    const QString prefix = QStringLiteral("ℹ️ [") + category + QStringLiteral("] ");
    QStringList lines;
    for (const QString& message : capture.messages(category))
        lines.append(message.startsWith(prefix) ? message.mid(prefix.size()) : message);
    return lines;
}

// Lets the event loop run what was queued until now.
inline void nextTurn()
{
    QCoreApplication::processEvents();
}

// One copy in a duplicate set.
inline DuplicateFileEntry entry(const std::string& path, std::int64_t size, bool keep = false)
{
    return {FileUrl::fromPath(path), size, keep};
}

// The paths of `urls`, for comparing with a list of expected paths.
inline std::vector<std::string> paths(const std::vector<FileUrl>& urls)
{
    std::vector<std::string> list;
    for (const FileUrl& url : urls)
        list.push_back(url.path());
    return list;
}
