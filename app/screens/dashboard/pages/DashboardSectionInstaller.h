#pragma once

#include "shell/sections/SectionInstaller.h"

#include <QPointer>

#include <memory>

class DashboardView;
class DashboardViewModel;

// Installs the Dashboard section: its composition root over the shared
// services, and its page for every dashboard route. The composition root
// lives as long as the installer, past the page that reads it.
class DashboardSectionInstaller final : public SectionInstaller {
public:
    DashboardSectionInstaller();
    ~DashboardSectionInstaller() override;

    void install(SectionHost& host) override;

    // Null before install.
    DashboardViewModel* viewModel() const { return m_viewModel.get(); }
    DashboardView* view() const;

private:
    std::unique_ptr<DashboardViewModel> m_viewModel;
    QPointer<DashboardView> m_view;
};

std::unique_ptr<DashboardSectionInstaller> makeDashboardSection();
