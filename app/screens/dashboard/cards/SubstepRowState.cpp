/*
 * Holds the click and display state of sub-step rows for QML. SubstepRowState turns row and link
 * clicks into the tapped or detailsRequested signals, or toggles its own popover flag.
 * SubstepFlipRowState tracks whether a row shows its back and whether its popover is open, with
 * every change going through set. The setters emit changed only when a value actually changes.
 */
#include "SubstepRowState.h"

namespace dashboardcards {

SubstepRowState::SubstepRowState(QObject* parent)
    : QObject(parent)
{
}

void SubstepRowState::setStatus(int status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit changed();
}

void SubstepRowState::setHasAction(bool hasAction)
{
    if (m_hasAction == hasAction)
        return;
    m_hasAction = hasAction;
    // Losing the action also clears the hover, because hover is kept only while there is an
    // action.
    if (!hasAction)
        m_isHovered = false;
    emit changed();
}

void SubstepRowState::setHasDetails(bool hasDetails)
{
    if (m_hasDetails == hasDetails)
        return;
    m_hasDetails = hasDetails;
    emit changed();
}

void SubstepRowState::setHandlesDetailsRequest(bool handles)
{
    if (m_handlesDetailsRequest == handles)
        return;
    m_handlesDetailsRequest = handles;
    emit changed();
}

void SubstepRowState::setHovered(bool hovered)
{
    // A hover without an action is stored as false.
    const bool value = hovered && m_hasAction;
    if (m_isHovered == value)
        return;
    m_isHovered = value;
    emit changed();
}

void SubstepRowState::clickRow()
{
    // Clicks on a good row are dropped.
    if (m_status == DashboardComponentStatus::Good)
        return;
    emit tapped();
}

void SubstepRowState::clickLink()
{
    if (!m_hasAction)
        return;
    // The order of preference: an outside handler first, then toggling the popover, then the row's
    // own action.
    if (m_handlesDetailsRequest) {
        emit detailsRequested();
    } else if (m_hasDetails) {
        m_showDetailsPopover = !m_showDetailsPopover;
        emit changed();
    } else {
        emit tapped();
    }
}

void SubstepRowState::popoverClosed()
{
    // Emits only when the popover was open, so repeated close reports change nothing.
    if (!m_showDetailsPopover)
        return;
    m_showDetailsPopover = false;
    emit changed();
}

SubstepFlipRowState::SubstepFlipRowState(QObject* parent)
    : QObject(parent)
{
}

void SubstepFlipRowState::set(bool showingBack, bool showDetailsPopover)
{
    // Every transition goes through here, so changed fires once for each real change.
    if (m_showingBack == showingBack && m_showDetailsPopover == showDetailsPopover)
        return;
    m_showingBack = showingBack;
    m_showDetailsPopover = showDetailsPopover;
    emit changed();
}

void SubstepFlipRowState::frontTapped()
{
    set(true, m_showDetailsPopover);
}

void SubstepFlipRowState::frontRequestedDetails()
{
    set(true, true);
}

void SubstepFlipRowState::detailsClicked()
{
    // Ignored while the front is showing.
    if (m_showingBack)
        set(true, !m_showDetailsPopover);
}

void SubstepFlipRowState::rowClicked()
{
    // E.g. with the back shown and the popover open, a click turns to the front and closes the
    // popover; the next click shows the back with the popover still closed.
    const bool back = !m_showingBack;
    // Back on the front, the popover is closed, so it is closed when the back shows again.
    set(back, back ? m_showDetailsPopover : false);
}

void SubstepFlipRowState::popoverCloseButton()
{
    set(false, false);
}

void SubstepFlipRowState::popoverDismissed()
{
    set(m_showingBack, false);
}

} // namespace dashboardcards
