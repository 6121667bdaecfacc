#include "shared/identifiers/InstallIdentifier.h"

#include <QUuid>

QString installIdentifier(UserDefaultsAbstracting& userDefaults)
{
    if (const auto stored = userDefaults.storedString(UserDefaultsKey::installId))
        return *stored;
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // A value that cannot be stored is still this run's identifier.
    userDefaults.store(std::optional<std::string>(fresh.toStdString()), UserDefaultsKey::installId);
    return fresh;
}
