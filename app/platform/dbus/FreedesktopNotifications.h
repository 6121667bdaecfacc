/*
 * Presents desktop notices through org.freedesktop.Notifications on a given bus, the session bus
 * by default. Any bus failure in show() gives no id, with the error text when asked for.
 */
#pragma once

#include "platform/DesktopNotificationPresenter.h"

#include <QDBusConnection>

namespace platform {

// org.freedesktop.Notifications on the session bus.
class FreedesktopNotifications final : public DesktopNotificationPresenter {
    Q_OBJECT

public:
    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // True when the service is running or can be started by the bus.
    bool isAvailable() const override;
    std::optional<std::uint32_t> show(const QString& title, const QString& body,
                                      const QList<std::pair<QString, QString>>& actions,
                                      QString* error = nullptr) override;
    void close(std::uint32_t id) override;

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
};

} // namespace platform
