#pragma once

#include "shared/model/LaunchAgent.h"
#include "shared/model/LoginItem.h"
#include "shared/model/StartupEntry.h"

#include "engine/viewmodel/RowListModel.h"
#include "screens/performance/StartupItemRow.h"

#include <QtQml/qqmlregistration.h>

#include <vector>

// The startup manager page's rows: the login items (title and "Remove"), or
// the launch agents (title and the launch-at-load switch), in stored order.
// A removed item's row is removed; a new scan replaces the rows.
//
// A launch agent's switch shows the flipped value at once while the change is
// carried out; when the change fails, the row shows the stored value again.
class StartupItemListModel : public ROW_LIST_MODEL(StartupItemRow) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Performance view model keeps the lists")

public:
    enum Role { TitleRole = Qt::UserRole + 1, IsOnRole, IconNameRole };

    explicit StartupItemListModel(QObject* parent = nullptr);

    // The scan's login-item entries, in stored order; entries of other kinds are passed over.
    void setLoginItems(const std::vector<StartupEntry>& entries);
    void setLaunchAgents(const std::vector<LaunchAgent>& agents);

    // The switch of `row` was flipped to `isOn`: shown at once.
    void showPending(int row, bool isOn);
    // The change of `row` is over: the row shows `stored` again (the new
    // value on success, the old one on failure).
    void settle(int row, bool stored);

    // A login item's title: the name the desktop shows for its entry (its
    // Name=), else the last component of its entry's path.
    static QString loginItemTitle(const StartupEntry& entry);

private:
    QVariant roleData(const StartupItemRow& row, int role) const override;
};
