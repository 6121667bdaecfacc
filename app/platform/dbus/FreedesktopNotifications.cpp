/*
 * Shows and closes desktop notices through org.freedesktop.Notifications with blocking or
 * fire-and-forget bus calls. The constructor subscribes to the server's ActionInvoked and
 * NotificationClosed signals, and the slots re-emit them as the presenter's signals. Ids returned
 * by show() are the server's own, and the same ids come back in those signals, so callers match
 * clicks and closes to the notices they showed.
 */
#include "platform/dbus/FreedesktopNotifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace platform {

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
constexpr int callTimeoutMs = 5000;
// The NotificationClosed reason code for a notice the user dismissed.
constexpr uint closedByUser = 2;
} // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QObject* parent)
    : DesktopNotificationPresenter(parent)
    , m_bus(std::move(bus))
{
    // A subscription to signals from the service and path; without it no clicks or closes would
    // arrive.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

bool FreedesktopNotifications::isAvailable() const
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    if (m_bus.interface()->isServiceRegistered(service))
        return true;
    // A server not yet running may still be started by the bus when called, so the activatable
    // names count too; this query blocks up to five seconds.
    const QDBusReply<QStringList> activatable =
        m_bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                  QStringLiteral("/org/freedesktop/DBus"),
                                                  QStringLiteral("org.freedesktop.DBus"),
                                                  QStringLiteral("ListActivatableNames")),
                   QDBus::Block, callTimeoutMs);
    return activatable.isValid() && activatable.value().contains(service);
}

std::optional<std::uint32_t> FreedesktopNotifications::show(const QString& title, const QString& body,
                                                             const QList<std::pair<QString, QString>>& actions,
                                                             QString* error)
{
    QStringList actionList;
    // A default action lets a click on the notice itself be told apart from a button.
    actionList << defaultActionKey << QString();
    for (const auto& [key, label] : actions)
        actionList << key << label;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Notify's arguments in order: application name, replaces id 0 for a new notice, icon,
    // summary, body, actions, hints naming the desktop entry, and timeout -1 for the server's
    // default.
    call << QStringLiteral("Vuruvizid") << uint(0) << QStringLiteral("vuruvizid") << title << body << actionList
         << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("com.vuruvizid.Vuruvizid")}} << int(-1);
    const QDBusReply<uint> reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    if (!reply.isValid()) {
        if (error)
            *error = reply.error().message();
        return std::nullopt;
    }
    return reply.value();
}

void FreedesktopNotifications::close(std::uint32_t id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
    call << uint(id);
    // No reply is awaited, so a failure to close goes unreported.
    m_bus.call(call, QDBus::NoBlock);
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString& actionKey)
{
    emit actionInvoked(id, actionKey);
}

void FreedesktopNotifications::onNotificationClosed(uint id, uint reason)
{
    // Every close emits closed; a user's dismissal (reason 2) emits dismissed first.
    if (reason == closedByUser)
        emit dismissed(id);
    emit closed(id);
}

} // namespace platform
