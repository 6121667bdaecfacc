#include "DashboardPerformanceHost.h"

#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "screens/dashboard/DashboardHostedData.h"
#include "screens/dashboard/DashboardViewModel.h"

DashboardPerformanceHost::ViewModelFactory DashboardPerformanceHost::standardFactory(const SharedServices& context)
{
    const PerformanceContext performance{context.analyticsManager, context.ramOptimizingService};
    return [performance](const PerformanceScanData& data) {
        return std::make_unique<PerformanceViewModel>(PerformanceViewModel::Services::make(performance), data);
    };
}

DashboardPerformanceHost::DashboardPerformanceHost(DashboardViewModel* dashboard, NavigateAction navigate,
                                                   ViewModelFactory factory, QObject* parent)
    : QObject(parent)
    , m_dashboard(dashboard)
    , m_navigate(std::move(navigate))
    , m_factory(std::move(factory))
{
    if (m_dashboard)
        connect(m_dashboard, &DashboardViewModel::sharedViewModelChanged, this, [this] {
            followSharedViewModel();
            // A reset: the page shows what the new flow holds (nothing yet).
            if (m_shown)
                rebuild();
        });
    followSharedViewModel();
}

DashboardPerformanceHost::~DashboardPerformanceHost() = default;

PerformanceSection::Page DashboardPerformanceHost::page() const
{
    if (m_shown == Routes::Performance::Detail::CPUOptimizer)
        return PerformanceSection::Page::CpuOptimizer;
    return PerformanceSection::Page::StartupManager;
}

void DashboardPerformanceHost::follow(const Route& route)
{
    std::optional<Routes::Performance::Detail> detail;
    if (route.section() == Route::Section::dashboard
        && route.dashboardSubroute().kind == Routes::Dashboard::Case::performanceDetail)
        detail = route.dashboardSubroute().performanceDetail;
    if (detail == m_shown)
        return;
    m_shown = detail;
    if (detail)
        rebuild();
    else
        release();
}

void DashboardPerformanceHost::followSharedViewModel()
{
    disconnect(m_resultsConnection);
    DashboardSharedViewModel* shared = m_dashboard ? m_dashboard->sharedViewModel() : nullptr;
    if (shared)
        m_resultsConnection = connect(shared, &DashboardSharedViewModel::scanResultsChanged, this,
                                      &DashboardPerformanceHost::resultsChanged);
}

void DashboardPerformanceHost::resultsChanged()
{
    if (!m_shown || !m_dashboard)
        return;
    // Our own write-back comes round as a change of the results: the page
    // already shows it and keeps its view model. Only a change made elsewhere
    // (a fix, the card's purge) gives the page a new one.
    const auto stored = dashboardhosting::performanceData(m_dashboard->sharedViewModel()->scanResults());
    const PerformanceViewModel* shownModel = viewModel();
    const std::optional<PerformanceScanData> shown =
        shownModel ? shownModel->performanceScanData() : std::optional<PerformanceScanData>();
    if (stored != shown)
        rebuild();
}

void DashboardPerformanceHost::rebuild()
{
    release();
    const auto data = m_dashboard && m_dashboard->sharedViewModel()
                          ? dashboardhosting::performanceData(m_dashboard->sharedViewModel()->scanResults())
                          : std::nullopt;
    if (data && m_factory) {
        std::unique_ptr<PerformanceViewModel> model = m_factory(*data);
        connect(model.get(), &PerformanceViewModel::scanDataChanged, this, &DashboardPerformanceHost::writeBack);
        // The section object owns the view model; its goBack is the pages' back button.
        m_section = new PerformanceSection(model.release(), m_navigate, nullptr, this);
    }
    emit changed();
}

void DashboardPerformanceHost::release()
{
    if (!m_section)
        return;
    PerformanceSection* old = m_section;
    m_section = nullptr;
    disconnect(old->viewModel(), nullptr, this, nullptr);
    // Later: the page may be inside one of its handlers right now.
    old->deleteLater();
    emit changed();
}

void DashboardPerformanceHost::writeBack()
{
    if (m_dashboard && viewModel())
        m_dashboard->syncPerformanceResult(viewModel()->performanceScanData());
}
