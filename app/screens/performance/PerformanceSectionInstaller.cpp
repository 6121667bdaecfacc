/*
 * When the host installs it, builds the Performance section: a view model over the shared
 * analytics and memory services, and the section wired to the host's navigation action and
 * preferences. It then registers the section as the page of every Performance route.
 */
#include "screens/performance/PerformanceSectionInstaller.h"

#include "screens/performance/PerformanceSection.h"
#include "shell/pages/RoutePageTable.h"
#include "shell/sections/SectionHost.h"
#include "shell/sections/SharedServices.h"

void PerformanceSectionInstaller::install(SectionHost& host)
{
    const SharedServices& shared = host.services();
    auto* viewModel = new PerformanceViewModel(
        PerformanceViewModel::Services::make({shared.analyticsManager, shared.ramOptimizingService}));
    m_section = new PerformanceSection(viewModel, host.navigateAction(), &host.navigationPreferences(),
                                       host.sectionParent());
    // m_section is a QPointer, so section() returns null again if the section's parent destroys
    // it.
    host.routePages().registerSection(Route::Section::performance, {PerformanceSection::pageComponent(), m_section.data()});
}

PerformanceSection* PerformanceSectionInstaller::section() const
{
    return m_section;
}

std::unique_ptr<PerformanceSectionInstaller> makePerformanceSection()
{
    return std::make_unique<PerformanceSectionInstaller>();
}
