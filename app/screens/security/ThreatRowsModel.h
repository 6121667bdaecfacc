#pragma once

#include "screens/security/ThreatRow.h"
#include "screens/security/ThreatRowLook.h"

#include "engine/viewmodel/RowListModel.h"
#include "shared/model/Threat.h"

#include <QSet>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The rows of one Security list page: each threat with its look and whether
// the page's selection holds it. A changed row is announced alone, rows that
// come or go are inserted or removed, so long lists stay smooth.
class ThreatRowsModel : public ROW_LIST_MODEL(ThreatRow) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A list page owns its rows")

public:
    enum Role {
        ThreatIdRole = Qt::UserRole + 1,
        NameRole,
        PathRole,
        DateTextRole,
        StateRole,
        StatusTextRole,
        CheckboxEnabledRole,
        FailureNoteRole,
        IsSelectedRole,
        ButtonsRole,
        // The threat and its file, for a screen reader: threats can share a name.
        AccessibleNameRole,
    };

    explicit ThreatRowsModel(SecurityListKind list, QObject* parent = nullptr);

    void update(const std::vector<Threat>& threats, const QSet<QUuid>& selection);
    const Threat& threatAt(int row) const { return rows().at(static_cast<size_t>(row)).threat; }

private:
    QVariant roleData(const ThreatRow& row, int role) const override;

    SecurityListKind m_list;
};
