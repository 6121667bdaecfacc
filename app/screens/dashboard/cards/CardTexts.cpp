#include "CardTexts.h"

#include <QCoreApplication>

namespace dashboardcards {

const std::vector<std::pair<QString, QString>>& linuxTexts()
{
    static const std::vector<std::pair<QString, QString>> table = {
        {QStringLiteral("Your Mac Is Performing "), QStringLiteral("Your Computer Is Performing ")},
        {QStringLiteral("Your Mac Is Running Smoothly"), QStringLiteral("Your Computer Is Running Smoothly")},
        {QStringLiteral("Your Mac is performing well"), QStringLiteral("Your computer is performing well")},
        {QStringLiteral("Please stop any intensive tasks\nimmediately and allow your Mac\nto cool down in a "
                        "well-ventilated area."),
         QStringLiteral("Please stop any intensive tasks\nimmediately and allow your computer\nto cool down in a "
                        "well-ventilated area.")},
        {QStringLiteral("Please ensure your Mac has good\nventilation and avoid use on soft\nsurfaces like a bed."),
         QStringLiteral("Please ensure your computer has good\nventilation and avoid use on soft\nsurfaces like a bed.")},
    };
    return table;
}

QString linuxForm(const QString& english)
{
    for (const auto& [mac, linuxText] : linuxTexts()) {
        if (mac == english)
            return linuxText;
    }
    return english;
}

QString cardText(const char* english)
{
    const QByteArray key = linuxForm(QString::fromUtf8(english)).toUtf8();
    return QCoreApplication::translate("DashboardCards", key.constData());
}

} // namespace dashboardcards
