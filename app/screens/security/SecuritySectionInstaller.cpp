/*
 * Builds the one Security section from the host's shared services, router, navigation action and
 * preferences, and enters its page in the host's route table.
 */
#include "screens/security/SecuritySectionInstaller.h"

#include "screens/security/SecuritySection.h"
#include "shell/sections/SectionHost.h"
#include "shell/sections/SharedServices.h"

void SecuritySectionInstaller::install(SectionHost& host)
{
    const SharedServices& shared = host.services();
    // The section's parent goes after the windows, so no page outlives the view models it reads.
    m_section = new SecuritySection(SecuritySection::contextOf(shared.analyticsManager, shared.malwareScannerService),
                                    &host.router(), host.navigateAction(), &host.navigationPreferences(),
                                    host.sectionParent());
    m_section->registerWith(host.routePages());
}

SecuritySection* SecuritySectionInstaller::section() const
{
    // A guarded pointer, so this is null after the section is destroyed as well as before install.
    return m_section;
}

std::unique_ptr<SecuritySectionInstaller> makeSecuritySection()
{
    return std::make_unique<SecuritySectionInstaller>();
}
