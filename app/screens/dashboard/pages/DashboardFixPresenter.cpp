/*
 * Turns the shared view model's scan state into the results page's header and footer values.
 * setSharedViewModel routes five of its signals to the one changed signal, so every property is
 * reread on any of them. Each getter builds its view model afresh on each call and keeps nothing.
 * With no shared view model the header is default-made, progress is 0 and the footer reads as for
 * idle status.
 */
#include "DashboardFixPresenter.h"

#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "screens/dashboard/DashboardFixFooterViewModel.h"
#include "shared/model/ClampedProgress.h"

#include <QCoreApplication>

DashboardFixPresenter::DashboardFixPresenter(QObject* parent)
    : QObject(parent)
{
}

void DashboardFixPresenter::setSharedViewModel(DashboardSharedViewModel* shared)
{
    if (m_shared == shared)
        return;
    // Old connections are cut first, so a replaced model's signals stop reaching this presenter.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_shared = shared;
    if (shared) {
        for (auto signal : {&DashboardSharedViewModel::scanStatusChanged, &DashboardSharedViewModel::scanStepsChanged,
                            &DashboardSharedViewModel::scanResultsChanged, &DashboardSharedViewModel::fixProgressChanged,
                            &DashboardSharedViewModel::currentStepIdChanged})
            m_connections << connect(shared, signal, this, &DashboardFixPresenter::changed);
    }
    emit sharedViewModelChanged();
    emit changed();
}

DashboardFixHeaderViewModel DashboardFixPresenter::header() const
{
    if (!m_shared)
        return {};
    return DashboardFixHeaderViewModel{m_shared->scanStatus(), m_shared->currentStepId(), m_shared->fixProgress(),
                                       m_shared->scanSteps(), m_shared->scanResults()};
}

double DashboardFixPresenter::progress() const
{
    return m_shared ? clampedProgress(m_shared->fixProgress()) : 0.0;
}

QString DashboardFixPresenter::footerTitle() const
{
    // Null falls back to idle, as footerEnabled does, so the footer's title and button agree.
    const ActionStatus status = m_shared ? m_shared->scanStatus() : ActionStatus::idle;
    return DashboardFixFooterViewModel{DashboardFixFooterViewModel::footerStatus(status), {}}.title();
}

bool DashboardFixPresenter::footerEnabled() const
{
    const ActionStatus status = m_shared ? m_shared->scanStatus() : ActionStatus::idle;
    return DashboardFixFooterViewModel{DashboardFixFooterViewModel::footerStatus(status), {}}.isEnabled();
}
