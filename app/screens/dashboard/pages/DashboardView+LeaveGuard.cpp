#include "DashboardView.h"

#include "screens/dashboard/DashboardViewModel.h"

LeaveDecision DashboardView::evaluateLeave(const Route& from, const Route& to) const
{
    if (from.section() != Route::Section::dashboard || !m_viewModel)
        return LeaveDecision::allow();
    const auto decide = [](const std::optional<QString>& message) {
        return message ? LeaveDecision::confirm(*message) : LeaveDecision::allow();
    };
    // Another section: the section starts over on the way out.
    if (to.section() != Route::Section::dashboard)
        return decide(m_viewModel->leaveConfirmationMessage(false));
    if (to == Route::dashboard(Routes::Dashboard::home())) {
        // The home page starts the section over, which would cancel a running
        // fix between two files without a word: ask as on leaving the section.
        if (m_viewModel->sharedViewModel()->scanStatus() == ActionStatus::fixing)
            return decide(m_viewModel->leaveConfirmationMessage(false));
        if (m_viewModel->hasDiscardableResults())
            return decide(m_viewModel->leaveConfirmationMessage(true));
        return LeaveDecision::allow();
    }
    return LeaveDecision::allow();
}
