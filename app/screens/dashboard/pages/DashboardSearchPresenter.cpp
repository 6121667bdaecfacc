/*
 * Supplies the scan page's title and description from the shared view model, announcing changes at
 * most once per decoration clock tick. Progress and step changes only arm a one-shot connection to
 * the clock. The first tick cuts that connection and emits textsChanged, so the texts are read
 * fresh then.
 */
#include "DashboardSearchPresenter.h"

#include "design/DecorationClock.h"
#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "screens/dashboard/DashboardSearchTexts.h"

DashboardSearchPresenter::DashboardSearchPresenter(QObject* parent)
    : QObject(parent)
{
}

void DashboardSearchPresenter::setSharedViewModel(DashboardSharedViewModel* shared)
{
    if (m_shared == shared)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_shared = shared;
    if (shared) {
        m_connections << connect(shared, &DashboardSharedViewModel::currentProgressChanged, this,
                                 &DashboardSearchPresenter::announceOnNextTick);
        m_connections << connect(shared, &DashboardSharedViewModel::currentStepIdChanged, this,
                                 &DashboardSearchPresenter::announceOnNextTick);
    }
    emit sharedViewModelChanged();
    emit textsChanged();
}

void DashboardSearchPresenter::announceOnNextTick()
{
    // A pending tick already covers this change, so a burst of reports between ticks yields one
    // textsChanged.
    if (m_nextTick)
        return;
    m_nextTick = connect(&DecorationClock::shared(), &DecorationClock::ticked, this, [this] {
        disconnect(m_nextTick);
        m_nextTick = {};
        emit textsChanged();
    });
}

QString DashboardSearchPresenter::title() const
{
    // Without a model the title is built for 0 progress and no step, and the description below is
    // empty.
    if (!m_shared)
        return DashboardSearchTexts::title(0.0, std::nullopt);
    return DashboardSearchTexts::title(m_shared->currentProgress(), m_shared->currentStepId());
}

QString DashboardSearchPresenter::description() const
{
    return m_shared ? DashboardSearchTexts::description(m_shared->currentStepId()) : QString();
}
