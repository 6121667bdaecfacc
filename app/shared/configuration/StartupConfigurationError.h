#pragma once

#include <QString>

#include <stdexcept>

// A required configuration value is missing or refused: start-up stops.
class StartupConfigurationError : public std::runtime_error {
public:
    StartupConfigurationError(QString key, QString problem)
        : std::runtime_error((key + QStringLiteral(" ") + problem).toStdString())
        , m_key(std::move(key))
        , m_problem(std::move(problem))
    {
    }

    const QString& key() const { return m_key; }
    const QString& problem() const { return m_problem; }
    // "The configuration value ACCOUNTSURL is missing".
    QString line() const { return QStringLiteral("The configuration value %1 %2").arg(m_key, m_problem); }

private:
    QString m_key;
    QString m_problem;
};
