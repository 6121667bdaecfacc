#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace platform {

// Shows notices on the desktop and reports what the user did with them.
class DesktopNotificationPresenter : public QObject {
    Q_OBJECT

public:
    // The action key the desktop reports for a click on the notice itself.
    static inline const QString defaultActionKey = QStringLiteral("default");

    using QObject::QObject;

    // Whether a notification service answers at all.
    virtual bool isAvailable() const = 0;
    // Shows a notice with buttons (key, title); the desktop's id, or nothing when it failed.
    virtual std::optional<std::uint32_t> show(const QString& title, const QString& body,
                                              const QList<std::pair<QString, QString>>& actions,
                                              QString* error = nullptr) = 0;
    virtual void close(std::uint32_t id) = 0;

signals:
    void actionInvoked(std::uint32_t id, const QString& actionKey);
    // The user dismissed the notice (the desktop's reason 2).
    void dismissed(std::uint32_t id);
    void closed(std::uint32_t id);
};

} // namespace platform
