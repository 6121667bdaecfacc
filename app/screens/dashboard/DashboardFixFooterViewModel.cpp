/*
 * Turns the flow status into the footer's fix-phase status, and picks the button title from that
 * status.
 */
#include "screens/dashboard/DashboardFixFooterViewModel.h"

#include <QCoreApplication>

FixStatus DashboardFixFooterViewModel::footerStatus(ActionStatus status)
{
    // A status that ::fixStatus cannot map to a fix phase shows as fixCompleted, that is, "Scan
    // Again".
    return ::fixStatus(status).value_or(FixStatus::fixCompleted);
}

QString DashboardFixFooterViewModel::title() const
{
    switch (fixStatus) {
    case FixStatus::scanCompleted:
    case FixStatus::fixing:
        return QCoreApplication::translate("DashboardFixFooterView", "Fix All Now");
    case FixStatus::fixCompleted:
    case FixStatus::fixCanceled:
        return QCoreApplication::translate("DashboardFixFooterView", "Scan Again");
    case FixStatus::fixFailed:
        return QCoreApplication::translate("DashboardFixFooterView", "Try Again");
    }
    // Reached only by a value outside the enum's cases; it gives an empty title.
    return {};
}
