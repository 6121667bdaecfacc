#pragma once

#include "engine/contracts/CleanupDataProviding.h"
#include "shared/logging/LogCapture.h"

#include <QCoreApplication>

#include <vector>

// A provider of review findings whose lists and versions a test sets.
class ReviewProviderFake final : public CleanupDataProviding {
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
    std::vector<GroupedCleanupSnapshot::DuplicateGroup> duplicates;
    std::vector<GroupedCleanupSnapshot::Group> largeOld;

private:
    PublishedValue<int> m_junkVersion{0};
    PublishedValue<int> m_duplicateVersion{0};
    PublishedValue<int> m_largeOldVersion{0};
};

// The messages the review models wrote on the shared view model's logger,
// without the info line's emoji and category.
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
