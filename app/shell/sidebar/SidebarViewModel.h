#pragma once

#include "shared/logging/AppLogger.h"
#include "shell/navigation/NavigateAction.h"
#include "shell/navigation/Router.h"
#include "shell/sidebar/SidebarItemModel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The sidebar's rules: its four sections, which one is highlighted, and what
// pressing one asks the navigation for. It navigates only through the
// main window's navigate action, never the router directly. As a list, one
// row per button with the roles title, icon and selected; a change of the
// path announces the rows whose highlight changed.
class SidebarViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application builds the sidebar's view model")

public:
    enum Role { TitleRole = Qt::UserRole + 1, IconRole, SelectedRole };
    Q_ENUM(Role)

    SidebarViewModel(Router* router, NavigateAction navigate, QObject* parent = nullptr);

    const std::vector<SidebarItemModel>& items() const { return m_items; }
    bool isSelected(const Route& route) const;
    void select(const SidebarItemModel& item);

    Q_INVOKABLE void selectIndex(int index);
    // Writes the "📋 Sidebar Items" dump; the view calls it when it appears.
    Q_INVOKABLE void logItems() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static std::vector<SidebarItemModel> makeItems();

private:
    void announceSelectionChanges();

    QPointer<Router> m_router;
    NavigateAction m_navigate;
    std::vector<SidebarItemModel> m_items;
    // The highlight each row showed when last announced.
    std::vector<bool> m_shownSelection;
    AppLogger m_log{QStringLiteral("SidebarView")};
};
