/*
 * Keeps the on-screen page's component, view model, section, subroute and title in one long-lived
 * object for QML. show swaps the page only when it differs and raises routeChanged only when
 * section, subroute or title differ. Moving between subroutes of one section therefore keeps the
 * component and announces only the route.
 */
#include "shell/pages/RoutedPage.h"

#include <QCoreApplication>

RoutedPage::RoutedPage(QObject* parent)
    : QObject(parent)
{
}

QString RoutedPage::sectionTitle() const
{
    return m_sectionTitle;
}

void RoutedPage::show(const Route& route, const RoutePage& page)
{
    // A new component or view model is announced on its own, before the route fields are compared.
    if (!(m_page == page)) {
        m_page = page;
        emit componentChanged();
    }
    const Section section = sectionOf(route.section());
    const QString subroute = route.subrouteDescription();
    // titleOf translates on every call, so a title that changed with the installed translation
    // also counts as a change.
    const QString title = titleOf(route.section());
    // Nothing route-related changed: no routeChanged.
    if (section == m_section && subroute == m_subroute && title == m_sectionTitle)
        return;
    m_section = section;
    m_subroute = subroute;
    m_sectionTitle = title;
    emit routeChanged();
}

RoutedPage::Section RoutedPage::sectionOf(Route::Section section)
{
    switch (section) {
    case Route::Section::dashboard:
        return Section::Dashboard;
    case Route::Section::cleanup:
        return Section::Cleanup;
    case Route::Section::performance:
        return Section::Performance;
    case Route::Section::security:
        return Section::Security;
    }
    // Reached only for a value outside the four sections.
    return Section::Dashboard;
}

QString RoutedPage::titleOf(Route::Section section)
{
    switch (section) {
    case Route::Section::dashboard:
        return QCoreApplication::translate("SidebarView", "Home");
    case Route::Section::cleanup:
        return QCoreApplication::translate("SidebarView", "Cleanup");
    case Route::Section::performance:
        return QCoreApplication::translate("SidebarView", "Performance");
    case Route::Section::security:
        return QCoreApplication::translate("SidebarView", "Security");
    }
    // Reached only for a value outside the four sections; the title is then empty.
    return {};
}
