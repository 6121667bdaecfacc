// The settings file over any bytes: it reads without failing, and changing
// one setting leaves every other one as it read before.

#include "shared/storage/SettingsIniDocument.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

// Keys the application keeps, and keys of the shapes a file may hold: in a
// group, escaped, with odd characters.
const QStringList& keys()
{
    static const QStringList all{
        QStringLiteral("userTheme"),           QStringLiteral("SecurityScopedBookmarkKey"),
        QStringLiteral("MaximumMemoryPurgeBytes"), QStringLiteral("firstLaunchDate"),
        QStringLiteral("installId"),           QStringLiteral("accountData"),
        QStringLiteral("Vuruvizid/lastScan"),  QStringLiteral("a/b"),
        QStringLiteral("key with space"),      QStringLiteral("%"),
        QStringLiteral("x"),                   QStringLiteral("ü"),
    };
    return all;
}

bool sameValue(const std::optional<QVariant>& before, const std::optional<QVariant>& after)
{
    if (before.has_value() != after.has_value())
        return false;
    if (!before || *before == *after)
        return true;
    // Values that are not equal to themselves (a NaN inside) compare by
    // their written form.
    return SettingsIniDocument::encodedValue(*before) == SettingsIniDocument::encodedValue(*after);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    SettingsIniDocument document(bytes);
    std::vector<std::optional<QVariant>> before;
    for (const QString& key : keys())
        before.push_back(document.value(key));

    const QString written = keys().at(qsizetype(size % std::size_t(keys().size())));
    document.setValue(written, QStringLiteral("dark"));
    const SettingsIniDocument reread(document.contents());
    if (reread.value(written) != std::optional<QVariant>(QStringLiteral("dark")))
        std::abort();
    for (qsizetype index = 0; index < keys().size(); ++index) {
        if (keys().at(index) != written && !sameValue(before[std::size_t(index)], reread.value(keys().at(index))))
            std::abort();
    }
    return 0;
}
