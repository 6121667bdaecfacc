#include "DashboardFixPresenter.h"

#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "screens/dashboard/DashboardFixFooterViewModel.h"
#include "screens/dashboard/DashboardProgress.h"

#include <QCoreApplication>
#include <QVariantMap>

DashboardFixPresenter::DashboardFixPresenter(QObject* parent)
    : QObject(parent)
{
}

void DashboardFixPresenter::setSharedViewModel(DashboardSharedViewModel* shared)
{
    if (m_shared == shared)
        return;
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
    const ActionStatus status = m_shared ? m_shared->scanStatus() : ActionStatus::idle;
    return DashboardFixFooterViewModel{DashboardFixFooterViewModel::footerStatus(status), {}}.title();
}

bool DashboardFixPresenter::footerEnabled() const
{
    const ActionStatus status = m_shared ? m_shared->scanStatus() : ActionStatus::idle;
    return DashboardFixFooterViewModel{DashboardFixFooterViewModel::footerStatus(status), {}}.isEnabled();
}

QString DashboardFixPresenter::stateText(StepState state)
{
    switch (state) {
    case StepState::idle: return QCoreApplication::translate("DashboardFixView", "Waiting");
    case StepState::inProgress: return QCoreApplication::translate("DashboardFixView", "In progress");
    case StepState::completed: return QCoreApplication::translate("DashboardFixView", "Completed");
    case StepState::canceled: return QCoreApplication::translate("DashboardFixView", "Canceled");
    case StepState::failed: return QCoreApplication::translate("DashboardFixView", "Failed");
    case StepState::notAvailable: return QCoreApplication::translate("DashboardFixView", "Not available");
    case StepState::skipped: return QCoreApplication::translate("DashboardFixView", "Skipped");
    }
    return {};
}

QVariantList DashboardFixPresenter::resultRows() const
{
    QVariantList rows;
    if (!m_shared)
        return rows;
    for (const StepResult& result : m_shared->scanResults()) {
        QVariantMap row;
        row.insert(QStringLiteral("area"), title(result.stepId));
        row.insert(QStringLiteral("state"), stateText(result.state));
        rows.append(row);
    }
    return rows;
}
