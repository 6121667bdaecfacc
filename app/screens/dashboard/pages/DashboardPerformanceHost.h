#pragma once

#include "shell/sections/SharedServices.h"
#include "screens/performance/PerformanceSection.h"
#include "screens/performance/PerformanceViewModel.h"
#include "shell/navigation/NavigateAction.h"
#include "shared/navigation/Route.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class DashboardViewModel;

// The Performance section's CPU optimizer and startup manager pages inside
// the dashboard: a performance view model made from the dashboard's first
// performance result each time one of the two pages comes on screen (none
// when there is no such result: the page then shows nothing), and every
// change made through it (a quit process, a removed item, a switched agent)
// written back into the dashboard's results at once, so the result cards
// and the next hosted page start from it. Main thread.
class DashboardPerformanceHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dashboard section hosts the Performance pages")

    // The hosted page's view model, or null (no performance result).
    Q_PROPERTY(PerformanceViewModel* viewModel READ viewModel NOTIFY changed)
    // What the pages' back buttons go through.
    Q_PROPERTY(PerformanceSection* section READ section NOTIFY changed)
    Q_PROPERTY(PerformanceSection::Page page READ page NOTIFY changed)

public:
    // Builds the hosted view model over the dashboard's performance data.
    using ViewModelFactory = std::function<std::unique_ptr<PerformanceViewModel>(const PerformanceScanData& data)>;

    // The application's: the Performance section's own services over the
    // context's memory optimiser and analytics sender.
    static ViewModelFactory standardFactory(const SharedServices& context);

    DashboardPerformanceHost(DashboardViewModel* dashboard, NavigateAction navigate, ViewModelFactory factory,
                             QObject* parent = nullptr);
    ~DashboardPerformanceHost() override;

    PerformanceViewModel* viewModel() const { return m_section ? m_section->viewModel() : nullptr; }
    PerformanceSection* section() const { return m_section; }
    PerformanceSection::Page page() const;

    // Tests make the hosted view model over fakes.
    void setViewModelFactory(ViewModelFactory factory) { m_factory = std::move(factory); }

    // The dashboard route on screen now: a performance detail builds its page
    // afresh when it was not the one shown; anything else lets it go.
    void follow(const Route& route);

signals:
    void changed();

private:
    void followSharedViewModel();
    void resultsChanged();
    void rebuild();
    void release();
    void writeBack();

    QPointer<DashboardViewModel> m_dashboard;
    NavigateAction m_navigate;
    ViewModelFactory m_factory;
    std::optional<Routes::Performance::Detail> m_shown;
    QPointer<PerformanceSection> m_section;
    QMetaObject::Connection m_resultsConnection;
};
