/*
 * Builds the main window's frame in a fixed order. The router starts at the dashboard home, the
 * navigation wrapper wraps it, and the preferences are wired into the wrapper. The sidebar,
 * main-window model, terms gate and update checker follow. The account and the tray flag are only
 * passed through, and showPopover only signals.
 */
#include "shell/ShellFrame.h"

#include "shared/configuration/AppConfiguration.h"
#include "shell/account/AccountViewModel.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/navigation/NavigationPreferences.h"
#include "shell/navigation/Router.h"
#include "shell/sidebar/SidebarViewModel.h"
#include "shell/terms/TermsGateModel.h"
#include "shell/update/UpdateChecker.h"
#include "shell/window/MainWindowViewModel.h"

namespace {

const QString feedbackFormKey = QStringLiteral("FEEDBACKFORMURL");
const QString defaultFeedbackForm = QStringLiteral("https://forms.duvivevav.com/vuruvizid-feedback");

QUrl feedbackAddress(const AppConfiguration& configuration)
{
    const QString configured = configuration.text(feedbackFormKey);
    return QUrl(configured.startsWith(QLatin1String("https://")) ? configured : defaultFeedbackForm);
}

} // namespace

ShellFrame::ShellFrame(const AppConfiguration& configuration, SharedServices services, AccountViewModel* account,
                       bool hasTray, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_router(std::make_unique<Router>(Route::dashboard(Routes::Dashboard::home())))
    , m_account(account)
    , m_hasTray(hasTray)
{
    // The wrapper and sidebar hold the router's raw pointer; members are destroyed in reverse
    // declaration order, so they end before m_router does.
    m_navigation = std::make_unique<DSMainWindowWrapper>(m_router.get());
    m_preferences = std::make_unique<NavigationPreferences>();
    // The wrapper keeps the box of the latest combined value, absent included.
    connect(m_preferences.get(), &NavigationPreferences::leaveGuardChanged, m_navigation.get(),
            [this] { m_navigation->setLeaveGuardPreference(m_preferences->leaveGuard()); });
    connect(m_preferences.get(), &NavigationPreferences::featureWillLeaveChanged, m_navigation.get(),
            [this] { m_navigation->setFeatureWillLeavePreference(m_preferences->featureWillLeave()); });
    m_sidebar = std::make_unique<SidebarViewModel>(m_router.get(), m_navigation->navigateAction());
    m_mainWindow = std::make_unique<MainWindowViewModel>(m_router.get(), &m_pages, feedbackAddress(configuration));
    m_terms = std::make_unique<TermsGateModel>(configuration);
    m_updater = std::make_unique<UpdateChecker>(configuration);
}

// Defaulted here, where the owned types are complete, so each unique_ptr can delete its object.
ShellFrame::~ShellFrame() = default;

NavigateAction ShellFrame::navigateAction() const
{
    return m_navigation->navigateAction();
}

AccountViewModel* ShellFrame::account() const
{
    // m_account is a QPointer, so this returns null once the application's view model is
    // destroyed.
    return m_account;
}

void ShellFrame::showPopover(const QRectF& besideInWindow)
{
    // Only emits; the application listening to popoverRequested places and shows the popover.
    emit popoverRequested(besideInWindow);
}
