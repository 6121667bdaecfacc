#pragma once

#include "ResultCardDestination.h"
#include "ResultCardPresenter.h"

#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "shared/async/Subscription.h"
#include "shared/model/Date.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class RAMOptimizingService;
class SecurityService;

namespace dashboardcards {

// The row of result cards over the dashboard's shared view model: cleanup,
// performance and security, in this order. Every published change of the
// shared view model (status, steps, results, the memory optimiser's
// mirrors) and of the security service's two threat lists updates the cards
// in place. Navigation leaves through navigationRequested(); the results page
// turns the destination into its route.
//
// Main thread.
class ResultCardsPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The dashboard's shared view model; a new one after each reset, which the cards follow.
    Q_PROPERTY(DashboardSharedViewModel* sharedViewModel READ sharedViewModel WRITE setSharedViewModel
                   NOTIFY sharedViewModelChanged)
    Q_PROPERTY(dashboardcards::ResultCardPresenter* cleanupCard READ cleanupCard CONSTANT)
    Q_PROPERTY(dashboardcards::ResultCardPresenter* performanceCard READ performanceCard CONSTANT)
    Q_PROPERTY(dashboardcards::ResultCardPresenter* securityCard READ securityCard CONSTANT)
    // True from a purge asked for on the memory row until it has ended.
    Q_PROPERTY(bool isPurgeRequested READ isPurgeRequested NOTIFY isPurgeRequestedChanged)

public:
    explicit ResultCardsPresenter(QObject* parent = nullptr);
    ~ResultCardsPresenter() override;

    DashboardSharedViewModel* sharedViewModel() const { return m_shared; }
    void setSharedViewModel(DashboardSharedViewModel* shared);
    ResultCardPresenter* cleanupCard() const { return m_cleanup; }
    ResultCardPresenter* performanceCard() const { return m_performance; }
    ResultCardPresenter* securityCard() const { return m_security; }
    bool isPurgeRequested() const { return m_purgeRequested; }

    // The clock of the memory verdict (a purge within the hour is recent).
    void setClock(std::function<Date()> now);

    // The memory row's purge: through the application's one memory optimiser,
    // which bounds it; a second request while one is asked for or running
    // starts nothing.
    Q_INVOKABLE void requestMemoryPurge();

    // Works out every card again from the shared view model.
    Q_INVOKABLE void refresh();

signals:
    void sharedViewModelChanged();
    void navigationRequested(dashboardcards::ResultCardDestination::Value destination);
    void isPurgeRequestedChanged();

private:
    void watch(DashboardSharedViewModel* shared);
    SecurityService* securityService() const;
    RAMOptimizingService* memoryOptimizer() const;
    void refreshCleanup();
    void refreshPerformance();
    void refreshSecurity();
    void handleSecurityAction();
    void setPurgeRequested(bool requested);
    void navigate(ResultCardDestination::Value destination);

    QPointer<DashboardSharedViewModel> m_shared;
    ResultCardPresenter* m_cleanup;
    ResultCardPresenter* m_performance;
    ResultCardPresenter* m_security;
    std::vector<QMetaObject::Connection> m_connections;
    Subscriptions m_securitySubscriptions;
    std::function<Date()> m_now = &Date::now;
    bool m_purgeRequested = false;
};

} // namespace dashboardcards
