#pragma once

#include "screens/security/ThreatRowLook.h"

#include "shared/model/Threat.h"

#include <QAbstractListModel>
#include <QSet>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The rows of one Security list page: each threat with its look and whether
// the page's selection holds it. A changed row is announced alone, rows that
// come or go are inserted or removed, so long lists stay smooth.
class ThreatRowsModel : public QAbstractListModel {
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
    };

    explicit ThreatRowsModel(SecurityListKind list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(const std::vector<Threat>& threats, const QSet<QUuid>& selection);
    const Threat& threatAt(int row) const { return m_rows.at(static_cast<size_t>(row)).threat; }

private:
    struct Row {
        Threat threat;
        bool isSelected = false;
        bool operator==(const Row&) const = default;
    };

    SecurityListKind m_list;
    std::vector<Row> m_rows;
};
