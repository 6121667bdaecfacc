/*
 * Holds the storage card's state. `refresh` reads free and total space from the file-system
 * service on the spot, signals `changed`, and then starts the health read. The health answer
 * arrives later in a detached coroutine and replaces the health look only when it differs. Free
 * space is shown in decimal gigabytes rounded to the nearest one, and the used fraction comes from
 * the same reading. An exception from either service becomes an absent reading and does not
 * escape.
 */
#include "popover/MenuPopoverDiskCardViewModel.h"

#include "design/DashboardComponentStatus.h"
#include "shared/async/DetachedTask.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

MenuPopoverDiskCardViewModel::MenuPopoverDiskCardViewModel(std::shared_ptr<const FileSystemServiceProviding> fileSystem,
                                                           std::shared_ptr<const DiskHealthProviding> diskHealth,
                                                           QObject* parent)
    : QObject(parent)
    , m_fileSystem(std::move(fileSystem))
    , m_diskHealth(std::move(diskHealth))
{
}

MenuPopoverDiskCardViewModel::HealthLook
MenuPopoverDiskCardViewModel::healthLookOf(const std::optional<QString>& smartStatus)
{
    // The translation context is the dashboard view's, so these words share its translations.
    const auto word = [](const char* text) { return QCoreApplication::translate("MenuPopoverDashboardView", text); };
    // A failed or thrown read gives the default look: empty text in the Text80 colour role.
    if (!smartStatus)
        return {};
    // NotAvailable breaks out to the default look, so "Not Supported" and unrecognised texts leave
    // the word blank.
    switch (DashboardComponentStatus::ofDiskHealth(smartStatus->toStdString())) {
    case DashboardComponentStatus::Good: return {word("Healthy"), DSColor::Text::Positive};
    case DashboardComponentStatus::Warning: return {word("Warning"), DSColor::Text::Warning};
    case DashboardComponentStatus::Critical: return {word("Critical"), DSColor::Text::Critical};
    case DashboardComponentStatus::NotAvailable: break;
    }
    return {};
}

void MenuPopoverDiskCardViewModel::readHealth()
{
    // Without a health service the look is never touched and stays at its default.
    if (!m_diskHealth)
        return;
    // The query may wait on the disk tool; the card keeps its word until the
    // answer comes, and an answer after the card has gone is dropped.
    startDetached([self = QPointer(this), service = m_diskHealth]() -> QCoro::Task<void> {
        std::optional<QString> status;
        try {
            // The service pointer is captured by value, so it stays alive while the coroutine
            // waits.
            auto query = service->getSMARTStatus(QStringLiteral("disk0"));
            status = co_await query;
        } catch (const std::exception&) {
            status.reset();
        }
        // The view model may have been destroyed during the wait; the QPointer is then null and
        // the answer is dropped.
        if (!self)
            co_return;
        const HealthLook look = healthLookOf(status);
        // An unchanged look emits nothing, so QML is not asked to re-read identical values.
        if (look == self->m_health)
            co_return;
        self->m_health = look;
        Q_EMIT self->changed();
    });
}

void MenuPopoverDiskCardViewModel::refresh()
{
    try {
        // A missing file-system service also gives no reading.
        m_diskSpace = m_fileSystem ? m_fileSystem->getDiskSpace() : std::nullopt;
    } catch (const std::exception&) {
        m_diskSpace.reset();
    }
    // Emits even when the reading is unchanged, before the health read starts; the health answer
    // emits its own signal later.
    Q_EMIT changed();
    readHealth();
}

QString MenuPopoverDiskCardViewModel::availableText() const
{
    return m_diskSpace ? QString::number(wholeGigabytes(m_diskSpace->free)) : QStringLiteral("…");
}

int64_t MenuPopoverDiskCardViewModel::wholeGigabytes(uint64_t bytes)
{
    const uint64_t giga = 1'000'000'000ull;
    // Rounds half up on the remainder. For example, 1,499,999,999 bytes gives 1 with remainder
    // 499,999,999, which is below 500,000,000, so the result is 1; 1,500,000,000 gives 2.
    return int64_t(bytes / giga + (bytes % giga >= giga / 2 ? 1 : 0));
}

double MenuPopoverDiskCardViewModel::usedFractionOf(const std::optional<DiskSpace>& disk)
{
    if (!disk || disk->total == 0)
        return 0.0;
    // Free space above the total is clamped so the fraction never goes negative. For example, a
    // total of 500 GB with 125 GB free gives 0.75.
    const uint64_t available = std::min(disk->free, disk->total);
    return double(disk->total - available) / double(disk->total);
}
