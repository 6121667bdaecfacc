#include "shell/sidebar/SidebarViewModel.h"

#include <QCoreApplication>
#include <QVariantMap>

SidebarViewModel::SidebarViewModel(Router* router, NavigateAction navigate, QObject* parent)
    : QObject(parent)
    , m_router(router)
    , m_navigate(std::move(navigate))
    , m_items(makeItems())
{
    if (m_router)
        connect(m_router, &Router::pathChanged, this, &SidebarViewModel::itemsChanged);
}

std::vector<SidebarItemModel> SidebarViewModel::makeItems()
{
    auto title = [](const char* text) { return QCoreApplication::translate("SidebarView", text); };
    return {
        {QUuid::createUuid(), title("Home"), QStringLiteral("sidebar_home"), Route::dashboard(Routes::Dashboard::home())},
        {QUuid::createUuid(), title("Cleanup"), QStringLiteral("sidebar_cleanup"),
         Route::cleanup(Routes::Cleanup::Route::home())},
        {QUuid::createUuid(), title("Performance"), QStringLiteral("sidebar_performance"),
         Route::performance(Routes::Performance::Route::home())},
        {QUuid::createUuid(), title("Security"), QStringLiteral("sidebar_security"),
         Route::security(Routes::Security::Route::home())},
    };
}

bool SidebarViewModel::isSelected(const Route& route) const
{
    if (!m_router || m_router->path().empty())
        return route == Route::dashboard(Routes::Dashboard::home());
    return m_router->path().back().isInSameSection(route);
}

void SidebarViewModel::select(const SidebarItemModel& item)
{
    if (m_router && !m_router->path().empty() && m_router->path().back() == item.route) {
        m_log.notice(QStringLiteral("⛔️ Already on ") + item.title + QStringLiteral(" (") + item.route.description()
                     + QStringLiteral(") — skipping navigation"));
        return;
    }
    // Inside the section already: the page on top gives way to the section's home.
    if (isSelected(item.route))
        m_navigate(NavigationType::replaceLast(item.route), ConfirmPolicy::automatic());
    else
        m_navigate(NavigationType::go(item.route), ConfirmPolicy::automatic());
}

void SidebarViewModel::selectIndex(int index)
{
    if (index >= 0 && std::size_t(index) < m_items.size())
        select(m_items[std::size_t(index)]);
}

void SidebarViewModel::logItems() const
{
    DumpFields fields;
    for (const SidebarItemModel& item : m_items)
        fields.append({item.title, item.route.description()});
    m_log.dump(QStringLiteral("📋 Sidebar Items"), fields);
}

QVariantList SidebarViewModel::itemsForView() const
{
    QVariantList list;
    for (const SidebarItemModel& item : m_items) {
        list.append(QVariantMap{{QStringLiteral("title"), item.title},
                                {QStringLiteral("icon"), item.icon},
                                {QStringLiteral("selected"), isSelected(item.route)}});
    }
    return list;
}
