#pragma once

#include "shared/logging/AppLogger.h"
#include "shell/navigation/NavigateAction.h"
#include "shell/navigation/Router.h"
#include "shell/sidebar/SidebarItemModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <vector>

// The sidebar's rules: its four sections, which one is highlighted, and what
// pressing one asks the navigation for. It navigates only through the
// main window's navigate action, never the router directly.
class SidebarViewModel : public QObject {
    Q_OBJECT
    // One map per button: title, icon, selected.
    Q_PROPERTY(QVariantList items READ itemsForView NOTIFY itemsChanged)

public:
    SidebarViewModel(Router* router, NavigateAction navigate, QObject* parent = nullptr);

    const std::vector<SidebarItemModel>& items() const { return m_items; }
    bool isSelected(const Route& route) const;
    void select(const SidebarItemModel& item);

    Q_INVOKABLE void selectIndex(int index);
    // Writes the "📋 Sidebar Items" dump; the view calls it when it appears.
    Q_INVOKABLE void logItems() const;
    QVariantList itemsForView() const;

    static std::vector<SidebarItemModel> makeItems();

signals:
    void itemsChanged();

private:
    QPointer<Router> m_router;
    NavigateAction m_navigate;
    std::vector<SidebarItemModel> m_items;
    AppLogger m_log{QStringLiteral("SidebarView")};
};
