#pragma once

#include <QString>

#include <stdexcept>

// Raised by the fix engine when an area that has a payload has no service.
// Its text, for the log, is the service's name followed by " is not configured".
class ServiceError : public std::runtime_error {
public:
    enum class Kind { notConfigured };

    // `serviceName`: "Cleanup", "Performance" or "Security".
    static ServiceError notConfigured(const QString& serviceName)
    {
        return ServiceError(Kind::notConfigured, serviceName);
    }

    Kind kind() const { return m_kind; }
    const QString& serviceName() const { return m_serviceName; }
    QString description() const { return QString::fromUtf8(what()); }

private:
    ServiceError(Kind kind, const QString& serviceName)
        : std::runtime_error((serviceName + QStringLiteral(" is not configured")).toStdString())
        , m_kind(kind)
        , m_serviceName(serviceName)
    {
    }

    Kind m_kind;
    QString m_serviceName;
};
