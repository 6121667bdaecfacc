/*
 * Supplies the dashboard areas' JSON coding and their translated titles.
 */
#include "shared/model/DashboardMainStep.h"

#include "shared/model/JsonCoding.h"

VURUVIZID_DEFINE_RAW_ENUM_JSON(DashboardMainStep)

#include <QCoreApplication>

QString title(DashboardMainStep step)
{
    switch (step) {
    case DashboardMainStep::cleanup: return QCoreApplication::translate("DashboardMainStep", "Cleanup");
    case DashboardMainStep::performance: return QCoreApplication::translate("DashboardMainStep", "Performance");
    case DashboardMainStep::security: return QCoreApplication::translate("DashboardMainStep", "Security");
    }
    // Reached only by a value outside the three named areas, which gets an empty title.
    return {};
}
