/*
 * Builds the sidebar's four buttons, decides which one is highlighted from the router's top route,
 * and turns a press into a guarded navigation request. The constructor records each row's
 * highlight and listens to the router's pathChanged. announceSelectionChanges then compares
 * against that record and emits dataChanged only for rows whose highlight flipped. QML reads rows
 * through rowCount, data and roleNames, and presses through selectIndex, which checks the bounds
 * before calling select.
 */
#include "shell/sidebar/SidebarViewModel.h"

#include <QCoreApplication>

SidebarViewModel::SidebarViewModel(Router* router, NavigateAction navigate, QObject* parent)
    : QAbstractListModel(parent)
    , m_router(router)
    , m_navigate(std::move(navigate))
    , m_items(makeItems())
{
    // Seeds the shown highlights before any path change, so the first announcement compares
    // against what the view first read.
    for (const SidebarItemModel& item : m_items)
        m_shownSelection.push_back(isSelected(item.route));
    // Without a router nothing is connected. isSelected then treats the path as empty, which keeps
    // Home alone highlighted; the same happens once the QPointer has cleared.
    if (m_router)
        connect(m_router, &Router::pathChanged, this, &SidebarViewModel::announceSelectionChanges);
}

std::vector<SidebarItemModel> SidebarViewModel::makeItems()
{
    auto title = [](const char* text) { return QCoreApplication::translate("SidebarView", text); };
    // Each call mints fresh ids, so two item lists built separately never compare equal, even with
    // the same titles and routes.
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
    // An absent or empty path counts as the dashboard home, so Home is highlighted at start.
    // Otherwise the top route's section decides: any Cleanup page on top highlights Cleanup.
    if (!m_router || m_router->path().empty())
        return route == Route::dashboard(Routes::Dashboard::home());
    return m_router->path().back().isInSameSection(route);
}

void SidebarViewModel::select(const SidebarItemModel& item)
{
    // Pressing the exact route already on top only logs and requests no navigation.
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
    // Indices out of range coming from QML are ignored.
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

int SidebarViewModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: the children of any valid parent have no rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant SidebarViewModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SidebarItemModel& item = m_items[std::size_t(index.row())];
    switch (role) {
    case TitleRole:
        return item.title;
    case IconRole:
        return item.icon;
    case SelectedRole:
        // Computed live from the router rather than from m_shownSelection.
        return isSelected(item.route);
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarViewModel::roleNames() const
{
    return {{TitleRole, "title"}, {IconRole, "icon"}, {SelectedRole, "selected"}};
}

void SidebarViewModel::announceSelectionChanges()
{
    // Going from Cleanup to Security flips two rows, Cleanup to false and Security to true, and
    // emits two dataChanged signals. Rows whose highlight stays put emit nothing.
    for (std::size_t row = 0; row < m_items.size(); ++row) {
        const bool selected = isSelected(m_items[row].route);
        if (selected == m_shownSelection[row])
            continue;
        m_shownSelection[row] = selected;
        const QModelIndex changed = index(int(row));
        emit dataChanged(changed, changed, {SelectedRole});
    }
}
