#pragma once

#include "shell/sections/SectionInstaller.h"

#include <memory>

class CleanupViewModel;
class NavigationPreferences;
class Router;

// Installs the Cleanup section: its composition root over the shared
// services, the panel's page, the three review pages over the section's own
// findings, and the leave guard and will-leave handler that count while one
// of its routes is on screen (they outlive its page, which the review routes
// replace).
class CleanupSectionInstaller final : public SectionInstaller {
public:
    CleanupSectionInstaller();
    ~CleanupSectionInstaller() override;

    void install(SectionHost& host) override;

    // Null before install.
    CleanupViewModel* viewModel() const { return m_viewModel.get(); }

private:
    void publishHooks(Router& router, NavigationPreferences& preferences);

    std::unique_ptr<CleanupViewModel> m_viewModel;
    bool m_hooksPublished = false;
};

std::unique_ptr<CleanupSectionInstaller> makeCleanupSection();
