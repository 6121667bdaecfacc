#pragma once

#include "design/DashboardComponentStatus.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace dashboardcards {

// The click rules of a plain sub-step row. A good row ignores clicks on the
// row itself; its action link (when there is one) asks for details, opens the
// popover or runs the row's action, in that order of preference.
class SubstepRowState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int status READ status WRITE setStatus NOTIFY changed)
    Q_PROPERTY(bool hasAction READ hasAction WRITE setHasAction NOTIFY changed)
    Q_PROPERTY(bool hasDetails READ hasDetails WRITE setHasDetails NOTIFY changed)
    // Set by a row with a back: the link turns it over instead.
    Q_PROPERTY(bool handlesDetailsRequest READ handlesDetailsRequest WRITE setHandlesDetailsRequest NOTIFY changed)
    // Follows the pointer only while the row has an action link.
    Q_PROPERTY(bool isHovered READ isHovered WRITE setHovered NOTIFY changed)
    Q_PROPERTY(bool showDetailsPopover READ showDetailsPopover NOTIFY changed)
    // The link's popover is open (never for a row that handles details requests).
    Q_PROPERTY(bool isPopoverOpen READ isPopoverOpen NOTIFY changed)

public:
    explicit SubstepRowState(QObject* parent = nullptr);

    int status() const { return m_status; }
    void setStatus(int status);
    bool hasAction() const { return m_hasAction; }
    void setHasAction(bool hasAction);
    bool hasDetails() const { return m_hasDetails; }
    void setHasDetails(bool hasDetails);
    bool handlesDetailsRequest() const { return m_handlesDetailsRequest; }
    void setHandlesDetailsRequest(bool handles);
    bool isHovered() const { return m_isHovered; }
    void setHovered(bool hovered);
    bool showDetailsPopover() const { return m_showDetailsPopover; }
    bool isPopoverOpen() const { return m_showDetailsPopover && m_hasDetails && !m_handlesDetailsRequest; }

    Q_INVOKABLE void clickRow();
    Q_INVOKABLE void clickLink();
    // The popover closed, by its button or otherwise.
    Q_INVOKABLE void popoverClosed();

signals:
    void changed();
    // The row's onTap.
    void tapped();
    // The row's onRequestDetails.
    void detailsRequested();

private:
    int m_status = DashboardComponentStatus::NotAvailable;
    bool m_hasAction = false;
    bool m_hasDetails = false;
    bool m_handlesDetailsRequest = false;
    bool m_isHovered = false;
    bool m_showDetailsPopover = false;
};

// The rules of a row with a back: the front is a plain row whose tap turns
// the row over and whose link turns it over with the popover open.
class SubstepFlipRowState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool showingBack READ showingBack NOTIFY changed)
    Q_PROPERTY(bool showDetailsPopover READ showDetailsPopover NOTIFY changed)

public:
    explicit SubstepFlipRowState(QObject* parent = nullptr);

    bool showingBack() const { return m_showingBack; }
    bool showDetailsPopover() const { return m_showDetailsPopover; }

    // The front row's onTap.
    Q_INVOKABLE void frontTapped();
    // The front row's onRequestDetails.
    Q_INVOKABLE void frontRequestedDetails();
    // "Details" on the back.
    Q_INVOKABLE void detailsClicked();
    // A click elsewhere on the row.
    Q_INVOKABLE void rowClicked();
    Q_INVOKABLE void popoverCloseButton();
    Q_INVOKABLE void popoverDismissed();

signals:
    void changed();

private:
    void set(bool showingBack, bool showDetailsPopover);

    bool m_showingBack = false;
    bool m_showDetailsPopover = false;
};

} // namespace dashboardcards
