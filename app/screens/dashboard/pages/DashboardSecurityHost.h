#pragma once

#include "screens/security/SecurityContext.h"
#include "screens/security/SecurityDiagnosticsViewModel.h"
#include "screens/security/SecurityListPageViewModel.h"
#include "screens/security/SecurityViewModel.h"
#include "shell/navigation/NavigateAction.h"
#include "shared/navigation/Route.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class DashboardViewModel;
class SecurityService;

// The Security section's threats, quarantine and diagnostics pages inside the
// dashboard. Each time a list page comes on screen it gets its own security
// view model, seeded with the dashboard's first security result and working
// on the very SecurityService that ran the dashboard's scan and fix, so an
// action there changes what the security card shows; "View Quarantined
// Files" opens the dashboard's own quarantine page. The diagnostics page gets
// one diagnostics view model while it is shown. Main thread.
class DashboardSecurityHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dashboard section hosts the Security pages")

    Q_PROPERTY(DashboardSecurityHost::Page page READ page NOTIFY changed)
    // The list page's view model while a list page shows, else null.
    Q_PROPERTY(SecurityListPageViewModel* listPage READ listPage NOTIFY changed)
    // The diagnostics page's view model while it shows, else null.
    Q_PROPERTY(SecurityDiagnosticsViewModel* diagnostics READ diagnostics NOTIFY changed)

public:
    enum class Page { None, Threats, Quarantine, Diagnostics };
    Q_ENUM(Page)

    DashboardSecurityHost(DashboardViewModel* dashboard, SecurityContext context, NavigateAction navigate,
                          QObject* parent = nullptr);
    ~DashboardSecurityHost() override;

    Page page() const { return m_page; }
    SecurityListPageViewModel* listPage() const { return m_listPage; }
    SecurityDiagnosticsViewModel* diagnostics() const { return m_diagnostics; }
    // The list page's own security view model, else null.
    SecurityViewModel* securityViewModel() const { return m_securityViewModel; }

    // The service a list page's security view model is given: the shared
    // view model's, when it is the concrete SecurityService; else none, and
    // the view model makes its own over the context's scanner.
    std::shared_ptr<SecurityService> dashboardSecurityService() const;

    // The dashboard route on screen now: a security detail builds its page
    // afresh when it was not the one shown; anything else lets it go.
    void follow(const Route& route);

    // The list page's back button: one step back, to where the user came from.
    Q_INVOKABLE void backOneStep();

signals:
    void changed();

private:
    static Page pageOf(const Route& route);
    void show(Page page);
    void release();

    QPointer<DashboardViewModel> m_dashboard;
    SecurityContext m_context;
    NavigateAction m_navigate;
    Page m_page = Page::None;
    QPointer<SecurityViewModel> m_securityViewModel;
    QPointer<SecurityListPageViewModel> m_listPage;
    QPointer<SecurityDiagnosticsViewModel> m_diagnostics;
};
