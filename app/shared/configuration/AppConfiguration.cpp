/*
 * Holds the application's key-value configuration: compiled-in values, optionally replaced by a
 * JSON object read from the file an environment variable names. main() builds the process-wide
 * copy lazily under a mutex and hands out copies, and reloadMain() rebuilds it from the
 * environment. Overrides are all-or-nothing: a file that cannot be read or holds any non-string
 * value leaves only the compiled-in values, and the problem goes to an optional out-parameter.
 */
#include "shared/configuration/AppConfiguration.h"

#include "platform/RegularFileReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

#include <mutex>

namespace {

constexpr const char* overrideVariable = "VURUVIZID_CONFIG";
// A few dozen addresses and names; anything near this size is not one.
constexpr qint64 maximumOverrideFileBytes = 1 << 20;

std::mutex mainMutex;
std::optional<AppConfiguration> mainConfiguration;

AppConfiguration loadMainFromEnvironment()
{
    // An unset variable and one set to an empty text both read as empty here, and both give the
    // compiled-in values without opening any file.
    const QString path = qEnvironmentVariable(overrideVariable);
    if (path.isEmpty())
        return AppConfiguration::builtIn();
    QString problem;
    AppConfiguration configuration = AppConfiguration::withOverrides(path, &problem);
    // The logger depends on this configuration, so a problem can only go to
    // Qt's own message handler here.
    if (!problem.isEmpty())
        qWarning("%s: %s", overrideVariable, qPrintable(problem));
    return configuration;
}

} // namespace

AppConfiguration AppConfiguration::builtIn()
{
    AppConfiguration configuration;
    configuration.m_values = {
        {configurationkey::bundleIdentifier, QStringLiteral("com.vuruvizid.Vuruvizid")},
        {configurationkey::shortVersion, QStringLiteral("1.0.0")},
        {configurationkey::environment, QStringLiteral("production")},
        // The accounts service and the web account page (required at start-up).
        {QStringLiteral("ACCOUNTSURL"), QStringLiteral("https://accounts.duvivevav.com")},
        {QStringLiteral("MYACCOUNTURL"), QStringLiteral("https://my.duvivevav.com/account")},
        // The account data request, and the partner-tracking and install-complete endpoints.
        {QStringLiteral("AUTHBASEURL"), QStringLiteral("https://accounts.duvivevav.com")},
        {QStringLiteral("PARTNERTRACKINGURL"), QStringLiteral("https://partners.duvivevav.com/api/tracking/vuruvizid")},
        {QStringLiteral("INSTALLCOMPLETEURL"), QStringLiteral("https://cloud.duvivevav.com/desktop/install_complete")},
        // No analytics address is built in: an empty one disables analytics
        // until a configuration file names the collector.
        {configurationkey::analyticsEventUrl, QString()},
        {configurationkey::analyticsEventToken, QString()},
    };
    return configuration;
}

AppConfiguration AppConfiguration::withOverrides(const QString& overrideFile, QString* problem)
{
    // Starting from the compiled-in values means a key the file does not name keeps its
    // compiled-in value, while a key it names replaces or adds to it.
    AppConfiguration configuration = builtIn();
    auto report = [problem](const QString& text) {
        if (problem)
            *problem = text;
    };
    const platform::RegularFileRead file =
        platform::readRegularFile(overrideFile, maximumOverrideFileBytes, platform::LinkHandling::follow);
    if (!file) {
        report(file.message());
        return configuration;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.contents(), &parseError);
    // Both malformed JSON and well-formed JSON whose top level is not an object end here with the
    // compiled-in values.
    if (!document.isObject()) {
        report(QStringLiteral("%1 is not a JSON object (%2)").arg(overrideFile, parseError.errorString()));
        return configuration;
    }
    const QJsonObject object = document.object();
    // Every value is checked before any is applied, so one number or null discards the whole file
    // rather than applying part of it.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            report(QStringLiteral("%1: the value of %2 is not a string").arg(overrideFile, it.key()));
            return builtIn();
        }
    }
    for (auto it = object.begin(); it != object.end(); ++it)
        configuration.m_values.insert(it.key(), it.value().toString());
    return configuration;
}

AppConfiguration AppConfiguration::main()
{
    // The first caller reads the environment while holding the lock, so concurrent first calls
    // load it once; later changes to the variable are ignored until reloadMain().
    std::lock_guard lock(mainMutex);
    if (!mainConfiguration)
        mainConfiguration = loadMainFromEnvironment();
    // Returned by value, so set() or remove() on the caller's copy leave the shared one unchanged.
    return *mainConfiguration;
}

void AppConfiguration::reloadMain()
{
    // The file is read before taking the lock, so main() callers wait only for the swap, not for
    // the read.
    AppConfiguration fresh = loadMainFromEnvironment();
    std::lock_guard lock(mainMutex);
    mainConfiguration = std::move(fresh);
}

std::optional<QString> AppConfiguration::value(const QString& key) const
{
    // Unlike text(), this tells an absent key from one present with an empty value.
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

QString AppConfiguration::text(const QString& key) const
{
    return m_values.value(key);
}

void AppConfiguration::set(const QString& key, const QString& value)
{
    m_values.insert(key, value);
}

void AppConfiguration::remove(const QString& key)
{
    m_values.remove(key);
}

std::optional<QString> AppConfiguration::bundleIdentifier() const
{
    const auto identifier = value(configurationkey::bundleIdentifier);
    // An empty identifier is treated like a missing one, so callers can use value_or for a
    // fallback.
    if (!identifier || identifier->isEmpty())
        return std::nullopt;
    return identifier;
}
