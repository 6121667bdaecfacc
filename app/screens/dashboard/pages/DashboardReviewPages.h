#pragma once

#include "shell/navigation/NavigateAction.h"
#include "shared/navigation/Route.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <vector>

class DashboardReviewHost;
class DashboardSharedViewModel;
class DashboardViewModel;
class JunkReviewRoute;
class RoutedPage;

// The cleanup review pages inside the dashboard: the Cleanup section's review
// screens over the dashboard's findings, where a clean runs as a scoped manual
// fix of the dashboard. A review page reads `page()` as the routed page it is
// given, exactly as it reads the shell's on the Cleanup page: its view model
// is the review host (large and old, duplicates) or a junk route over it
// (junk, with the filter All or Trash). Main thread.
class DashboardReviewPages : public QObject {
    Q_OBJECT

public:
    DashboardReviewPages(DashboardViewModel* dashboard, NavigateAction navigate, QObject* parent = nullptr);
    ~DashboardReviewPages() override;

    // The routed page the review pages are given.
    RoutedPage* page() const { return m_page; }
    // The review host over the current shared view model, once a review was shown.
    DashboardReviewHost* host() const;

    // The dashboard route on screen now. A cleanup detail shows its review
    // over the current shared view model; anything else leaves the last one
    // in place, since the page may still be on screen while the window moves.
    void follow(const Route& route);

    static QUrl pageFileFor(Routes::Cleanup::Detail detail);

private:
    // The host, its junk routes and the shared view model they read, which
    // must outlive them: a reset replaces the dashboard's shared view model
    // while a review page may still be on screen.
    struct Hosting {
        std::shared_ptr<DashboardSharedViewModel> shared;
        std::unique_ptr<DashboardReviewHost> host;
        QPointer<JunkReviewRoute> junk;
        QPointer<JunkReviewRoute> junkTrash;
        ~Hosting();
    };

    void retireHosting();
    Hosting& hostingForCurrentSharedViewModel();
    QObject* viewModelFor(Hosting& hosting, Routes::Cleanup::Detail detail) const;

    QPointer<DashboardViewModel> m_dashboard;
    NavigateAction m_navigate;
    RoutedPage* m_page;
    std::unique_ptr<Hosting> m_hosting;
    // Hostings over replaced shared view models, kept until the next review
    // page is shown: by then the pages that read them have been destroyed.
    std::vector<std::unique_ptr<Hosting>> m_retired;
};
