#pragma once

#include "shell/sections/SectionInstaller.h"

#include <QPointer>

#include <memory>

class PerformanceSection;

// Installs the Performance section: its view model over the shared memory
// service, and its page for every Performance route.
class PerformanceSectionInstaller final : public SectionInstaller {
public:
    void install(SectionHost& host) override;

    // The installed section, for whoever drives it (null before install).
    PerformanceSection* section() const;

private:
    QPointer<PerformanceSection> m_section;
};

std::unique_ptr<PerformanceSectionInstaller> makePerformanceSection();
