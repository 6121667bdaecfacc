/*
 * Keeps delayed notices in a map by identifier, writes every change of it to the schedule file
 * with save(), and arms one single-shot QTimer per entry. start() must run first: it loads the
 * file, shows only the latest overdue entry and arms the rest. A fired timer calls deliver(),
 * which re-arms the entry if its date is still ahead, and otherwise removes the entry and shows it
 * through the presenter. Each shown notice is remembered by the desktop's id in m_delivered, so
 * the presenter's action and dismissal signals can be turned into responses for the delegate.
 */
#include "notifications/ScheduledNotificationCenter.h"

#include "platform/AtomicFileWriter.h"
#include "platform/RegularFileReader.h"
#include "platform/StoredFolder.h"
#include "platform/XdgBaseFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <limits>
#include <system_error>

namespace {
// A timer's interval is an int of milliseconds; later notices re-arm on expiry.
constexpr double maximumTimerSeconds = 86'400.0 * 20;
constexpr qint64 maximumScheduleBytes = 1024 * 1024;

} // namespace

ScheduledNotificationCenter::ScheduledNotificationCenter(
    std::shared_ptr<platform::DesktopNotificationPresenter> presenter, QString scheduleFile,
    std::function<Date()> now, QObject* parent)
    : QObject(parent)
    , m_presenter(std::move(presenter))
    , m_scheduleFile(std::move(scheduleFile))
    , m_now(std::move(now))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("NotificationCenter")))
{
    // The presenter's signals carry only its numeric id. onAction and onDismissed look that id up
    // in m_delivered, so answers to notices not shown through this centre are ignored.
    connect(m_presenter.get(), &platform::DesktopNotificationPresenter::actionInvoked, this,
            &ScheduledNotificationCenter::onAction);
    connect(m_presenter.get(), &platform::DesktopNotificationPresenter::dismissed, this,
            &ScheduledNotificationCenter::onDismissed);
    // A closed notice is forgotten, so a later signal with the same id no longer reaches the
    // delegate.
    connect(m_presenter.get(), &platform::DesktopNotificationPresenter::closed, this,
            [this](std::uint32_t id) { m_delivered.remove(id); });
}

ScheduledNotificationCenter::~ScheduledNotificationCenter() = default;

QString ScheduledNotificationCenter::defaultScheduleFile()
{
    const QDir data(platform::xdgBaseFolder(platform::XdgBase::data));
    return data.filePath(QStringLiteral("Redivodivi/scheduled_notifications.json"));
}

void ScheduledNotificationCenter::start()
{
    load();
    // Overdue means a fire date at or before now, so an entry due exactly at start counts as
    // missed.
    const double now = m_now().secondsSinceReferenceDate();
    std::vector<Entry> missed;
    for (const auto& [identifier, entry] : m_pending) {
        if (entry.fireDate.secondsSinceReferenceDate() <= now)
            missed.push_back(entry);
    }
    // Sorted by fire date, so the last element is the latest missed entry. For dates 10, 20 and
    // 30, the first two are logged as dropped and the one at 30 is shown.
    std::sort(missed.begin(), missed.end(), [](const Entry& a, const Entry& b) {
        return a.fireDate.secondsSinceReferenceDate() < b.fireDate.secondsSinceReferenceDate();
    });
    for (std::size_t index = 0; index + 1 < missed.size(); ++index)
        m_logger.info(QStringLiteral("Dropped missed notification id=%1").arg(missed[index].request.identifier));
    for (const Entry& entry : missed)
        m_pending.erase(entry.request.identifier);
    // The file is rewritten without the missed entries before the latest one is shown, so a
    // following start cannot show it again.
    save();
    if (!missed.empty())
        show(missed.back().request);
    for (const auto& [identifier, entry] : m_pending)
        arm(entry);
}

void ScheduledNotificationCenter::requestAuthorization(std::function<void(bool, ErrorText)> completion)
{
    // The desktop asks nobody; a notice can show when a notification service answers.
    const bool available = m_presenter->isAvailable();
    // The completion is queued, so it runs after this call returns, on this object's thread.
    QMetaObject::invokeMethod(this, [completion, available] {
        completion(available, available ? ErrorText() : ErrorText(QStringLiteral("no notification service")));
    }, Qt::QueuedConnection);
}

void ScheduledNotificationCenter::setNotificationCategories(std::vector<NotificationCategory> categories)
{
    m_categories = std::move(categories);
}

void ScheduledNotificationCenter::add(const NotificationRequest& request, std::function<void(ErrorText)> completion)
{
    // A negative delay counts as zero: the fire date is now, and the timer is started with zero
    // milliseconds.
    const Date fireDate(m_now().secondsSinceReferenceDate() + std::max(0.0, request.delaySeconds));
    // An entry with the same identifier is overwritten, and arm() replaces its timer. Destroying
    // the old QTimer stops it, so only the new date fires.
    m_pending[request.identifier] = Entry{request, fireDate};
    save();
    arm(m_pending[request.identifier]);
    // Reports success even when save() could not write the file.
    QMetaObject::invokeMethod(this, [completion] { completion(std::nullopt); }, Qt::QueuedConnection);
}

void ScheduledNotificationCenter::removeAllPendingNotificationRequests()
{
    m_pending.clear();
    // Destroying the timers stops them, so no deliver() follows for the removed entries.
    m_timers.clear();
    save();
}

void ScheduledNotificationCenter::removeAllDeliveredNotifications()
{
    for (auto it = m_delivered.cbegin(); it != m_delivered.cend(); ++it)
        m_presenter->close(it.key());
    m_delivered.clear();
}

std::vector<ScheduledNotificationCenter::Entry> ScheduledNotificationCenter::pending() const
{
    std::vector<Entry> entries;
    for (const auto& [identifier, entry] : m_pending)
        entries.push_back(entry);
    return entries;
}

void ScheduledNotificationCenter::arm(const Entry& entry)
{
    const QString identifier = entry.request.identifier;
    // The wait is clamped to between zero and twenty days. A notice thirty days away fires its
    // timer after twenty days, and deliver() re-arms it for the remaining ten. Twenty days is
    // 1,728,000,000 ms, still below the int limit of 2,147,483,647.
    const double remaining =
        std::clamp(entry.fireDate.secondsSinceReferenceDate() - m_now().secondsSinceReferenceDate(), 0.0,
                   maximumTimerSeconds);
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    connect(timer.get(), &QTimer::timeout, this, [this, identifier] { deliver(identifier); });
    timer->start(int(remaining * 1000));
    // Assigning over an existing timer for this identifier destroys that timer, so at most one
    // timer per identifier is live.
    m_timers[identifier] = std::move(timer);
}

void ScheduledNotificationCenter::deliver(const QString& identifier)
{
    const auto found = m_pending.find(identifier);
    if (found == m_pending.end())
        return;
    if (found->second.fireDate.secondsSinceReferenceDate() > m_now().secondsSinceReferenceDate()) {
        arm(found->second); // a far notice waits in steps
        return;
    }
    const NotificationRequest request = found->second.request;
    m_pending.erase(found);
    // This runs inside the timer's own signal: it goes once the signal is over.
    if (const auto timer = m_timers.find(identifier); timer != m_timers.end()) {
        timer->second.release()->deleteLater();
        m_timers.erase(timer);
    }
    // Saved before showing, so the file never still lists a notice that was already shown.
    save();
    show(request);
}

void ScheduledNotificationCenter::show(const NotificationRequest& request)
{
    // If the delegate answers with no presentation options, the notice is not shown and not
    // recorded in m_delivered, although it is already gone from the schedule.
    if (m_delegate && m_delegate->willPresent(request) == 0)
        return;
    QList<std::pair<QString, QString>> actions;
    // Buttons come from every category whose identifier matches the request's; a request that
    // names no known category shows without buttons.
    for (const NotificationCategory& category : m_categories) {
        if (category.identifier != request.categoryIdentifier)
            continue;
        for (const NotificationButton& button : category.actions)
            actions.append({button.identifier, button.title});
    }
    QString error;
    const auto id = m_presenter->show(request.title, request.body, actions, &error);
    // A failed show is only logged; it is not retried, and its buttons cannot be answered.
    if (!id) {
        m_logger.error(QStringLiteral("Could not show notification id=%1: %2").arg(request.identifier, error));
        return;
    }
    m_delivered.insert(*id, request.identifier);
}

void ScheduledNotificationCenter::onAction(std::uint32_t id, const QString& actionKey)
{
    const auto found = m_delivered.constFind(id);
    if (found == m_delivered.constEnd() || !m_delegate)
        return;
    // The presenter's key for clicking the notice body is translated to
    // NotificationResponse::defaultActionIdentifier; any other key passes through as the button
    // identifier.
    const QString action = actionKey == platform::DesktopNotificationPresenter::defaultActionKey
                               ? NotificationResponse::defaultActionIdentifier
                               : actionKey;
    m_delegate->didReceive({*found, action}, [] {});
}

void ScheduledNotificationCenter::onDismissed(std::uint32_t id)
{
    const auto found = m_delivered.constFind(id);
    if (found == m_delivered.constEnd() || !m_delegate)
        return;
    m_delegate->didReceive({*found, NotificationResponse::dismissActionIdentifier}, [] {});
}

void ScheduledNotificationCenter::save() const
{
    std::vector<storedschedule::Entry> entries;
    for (const auto& [identifier, entry] : m_pending)
        entries.push_back(entry);
    try {
        // The schedule file's folder is created first. A system_error from either step is logged,
        // and the in-memory schedule stays as it is.
        platform::createStoredFolder(QFileInfo(m_scheduleFile).absolutePath());
        platform::writeFileAtomically(m_scheduleFile, storedschedule::written(entries));
    } catch (const std::system_error& error) {
        m_logger.error(QStringLiteral("Cannot write the notification schedule: %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

void ScheduledNotificationCenter::load()
{
    const platform::RegularFileRead file =
        platform::readRegularFile(m_scheduleFile, maximumScheduleBytes, platform::LinkHandling::refuse);
    // A missing file leaves the schedule empty without a log line.
    if (file.failureKind() == platform::RegularFileRead::Failure::missing)
        return;
    if (!file) {
        m_logger.error(QStringLiteral("The notification schedule is unreadable (%1); it starts empty").arg(file.message()));
        return;
    }
    const storedschedule::Reading reading = storedschedule::read(file.contents());
    if (!reading.entries) {
        m_logger.error(QStringLiteral("The notification schedule is unreadable; it starts empty"));
        return;
    }
    // Entries are added by identifier, so when two stored entries share one, the later in the file
    // wins.
    for (const Entry& entry : *reading.entries)
        m_pending[entry.request.identifier] = entry;
    if (reading.skipped > 0)
        m_logger.error(
            QStringLiteral("Skipped %1 unreadable entries of the notification schedule").arg(reading.skipped));
}
