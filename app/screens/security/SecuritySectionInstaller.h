#pragma once

#include "shell/sections/SectionInstaller.h"

#include <QPointer>

#include <memory>

class SecuritySection;

// Installs the Security section over the shared analytics sender and malware
// scanner, with its page for every Security route.
class SecuritySectionInstaller final : public SectionInstaller {
public:
    void install(SectionHost& host) override;

    // The installed section, for whoever drives it (null before install).
    SecuritySection* section() const;

private:
    QPointer<SecuritySection> m_section;
};

std::unique_ptr<SecuritySectionInstaller> makeSecuritySection();
