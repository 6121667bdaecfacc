#pragma once

#include "shell/pages/RoutePageTable.h"
#include "shell/sections/SectionHost.h"
#include "shell/sections/SharedServices.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

Q_MOC_INCLUDE("shell/account/AccountViewModel.h")
Q_MOC_INCLUDE("shell/navigation/DSMainWindowWrapper.h")
Q_MOC_INCLUDE("shell/sidebar/SidebarViewModel.h")
Q_MOC_INCLUDE("shell/terms/TermsGateModel.h")
Q_MOC_INCLUDE("shell/update/UpdateChecker.h")
Q_MOC_INCLUDE("shell/window/MainWindowViewModel.h")

class AccountViewModel;
class AppConfiguration;
class DSMainWindowWrapper;
class MainWindowViewModel;
class NavigationPreferences;
class Router;
class SidebarViewModel;
class TermsGateModel;
class UpdateChecker;

// The main window's frame: the routes with their router and page table, the
// guarded navigation, the sidebar, the terms gate, the update check and the
// header's account corner. Sections plug their pages in through it (it is
// their SectionHost); what lies outside the window (tray, popover, start-up
// work) is the application's. Main thread.
class ShellFrame : public QObject, public SectionHost {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the frame")

    // The sidebar's four sections.
    Q_PROPERTY(SidebarViewModel* sidebar READ sidebar CONSTANT)
    // The page on screen, its background and the login flag.
    Q_PROPERTY(MainWindowViewModel* mainWindow READ mainWindowModel CONSTANT)
    // The leave-guard flow with its confirmation alert.
    Q_PROPERTY(DSMainWindowWrapper* navigation READ navigation CONSTANT)
    // The first-run terms sheet.
    Q_PROPERTY(TermsGateModel* terms READ terms CONSTANT)
    // "Check for Updates…" and its answer.
    Q_PROPERTY(UpdateChecker* updater READ updater CONSTANT)
    // The account avatar and card of the header.
    Q_PROPERTY(AccountViewModel* account READ account CONSTANT)
    // Whether a system tray shows the icon; without one the popover opens from the main window.
    Q_PROPERTY(bool hasTray READ hasTray CONSTANT)

public:
    // `account` and `hasTray` are the application's: the frame shows them.
    ShellFrame(const AppConfiguration& configuration, SharedServices services, AccountViewModel* account,
               bool hasTray, QObject* parent = nullptr);
    ~ShellFrame() override;

    // SectionHost
    RoutePageTable& routePages() override { return m_pages; }
    Router& router() override { return *m_router; }
    NavigateAction navigateAction() const override;
    NavigationPreferences& navigationPreferences() override { return *m_preferences; }
    const SharedServices& services() const override { return m_services; }
    QObject* sectionParent() override { return this; }

    SidebarViewModel* sidebar() const { return m_sidebar.get(); }
    MainWindowViewModel* mainWindowModel() const { return m_mainWindow.get(); }
    DSMainWindowWrapper* navigation() const { return m_navigation.get(); }
    TermsGateModel* terms() const { return m_terms.get(); }
    UpdateChecker* updater() const { return m_updater.get(); }
    AccountViewModel* account() const;
    bool hasTray() const { return m_hasTray; }

    // The header's "Quick View" button: the application opens the popover
    // beside `besideInWindow`, a rectangle of the window's scene.
    Q_INVOKABLE void showPopover(const QRectF& besideInWindow);

signals:
    void popoverRequested(const QRectF& besideInWindow);

private:
    SharedServices m_services;
    std::unique_ptr<Router> m_router;
    RoutePageTable m_pages;
    std::unique_ptr<DSMainWindowWrapper> m_navigation;
    std::unique_ptr<NavigationPreferences> m_preferences;
    std::unique_ptr<SidebarViewModel> m_sidebar;
    std::unique_ptr<MainWindowViewModel> m_mainWindow;
    std::unique_ptr<TermsGateModel> m_terms;
    std::unique_ptr<UpdateChecker> m_updater;
    QPointer<AccountViewModel> m_account;
    bool m_hasTray = false;
};
