#include "screens/performance/PerformanceTexts.h"

#include <QCoreApplication>

namespace PerformanceTexts {

const std::vector<std::pair<QString, QString>>& linuxReplacements()
{
    static const std::vector<std::pair<QString, QString>> table = {
        {QStringLiteral("Keep Your Mac Running at Its Best"), QStringLiteral("Keep Your Computer Running at Its Best")},
        {QStringLiteral("Everything’s ready. You can Optimize your Mac now!"),
         QStringLiteral("Everything’s ready. You can Optimize your Computer now!")},
        {QStringLiteral("To prevent data loss, you should back up your important files immediately and consider "
                        "having your Mac serviced."),
         QStringLiteral("To prevent data loss, you should back up your important files immediately and consider "
                        "having your computer serviced.")},
        {QStringLiteral("Optimize your memory with a single click, helping your Mac run smoother when you're using "
                        "many apps at once"),
         QStringLiteral("Optimize your memory with a single click, helping your computer run smoother when you're "
                        "using many apps at once")},
        {QStringLiteral("Manage applications that start with your Mac"),
         QStringLiteral("Manage applications that start with your computer")},
        {QStringLiteral("Please stop any intensive tasks\nimmediately and allow your Mac\nto cool down in a "
                        "well-ventilated area."),
         QStringLiteral("Please stop any intensive tasks\nimmediately and allow your computer\nto cool down in a "
                        "well-ventilated area.")},
        {QStringLiteral("Please ensure your Mac has good\nventilation and avoid use on soft\nsurfaces like a bed."),
         QStringLiteral("Please ensure your computer has good\nventilation and avoid use on soft\nsurfaces like a bed.")},
    };
    return table;
}

QString text(const char* englishText)
{
    const QString english = QString::fromUtf8(englishText);
    for (const auto& [mac, counterpart] : linuxReplacements()) {
        if (mac == english)
            return QCoreApplication::translate("Performance", counterpart.toUtf8().constData());
    }
    return QCoreApplication::translate("Performance", englishText);
}

} // namespace PerformanceTexts
