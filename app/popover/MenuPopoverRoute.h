#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>

// The popover's pages. Stored as {"<case name>": {}}, the usual form of an
// enumeration case without payload.
class MenuPopoverRoute : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("MenuPopoverRoute only names pages")

public:
    enum Value { Dashboard, CpuDetails, MemoryDetails, BatteryDetails, StorageDetails, NetworkDetails };
    Q_ENUM(Value)

    // "dashboard", "cpuDetails", …
    static QString caseName(Value route);
    static std::optional<Value> fromCaseName(const QString& name);
    // The page the root shows for the route: battery and network have none
    // of their own and show the dashboard.
    static Value shownPage(Value route);
};

// A stored route that is not exactly one known case.
class MenuPopoverRouteDecodingError : public std::runtime_error {
public:
    enum class Kind { typeMismatch };
    explicit MenuPopoverRouteDecodingError(const std::string& description)
        : std::runtime_error(description)
    {
    }
    Kind kind() const { return Kind::typeMismatch; }
};

nlohmann::json toJson(MenuPopoverRoute::Value route);
// Throws MenuPopoverRouteDecodingError.
MenuPopoverRoute::Value routeFromJson(const nlohmann::json& json);
