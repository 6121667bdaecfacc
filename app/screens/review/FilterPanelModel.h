#pragma once

#include "FilterChip.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

// The chips of a review's filter panel in display order, and which one is
// active. The panel keeps no state of its own: its owner (the review model)
// sets the chips and the active id, and hears a tapped chip through
// `onChange`. A chip whose flags change is told with dataChanged.
class FilterPanelModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A review model owns its filter panel")

    // The id of the active chip.
    Q_PROPERTY(QString activeId READ activeId NOTIFY activeIdChanged)

public:
    enum Role {
        ChipIdRole = Qt::UserRole + 1,
        TextRole,
        IconRole,
        IconActiveRole,
        IconCleanRole,
        IsCleanRole,
        IsActiveRole,
    };
    Q_ENUM(Role)

    explicit FilterPanelModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<FilterChip>& chips() const { return m_chips; }
    // Same ids in the same order: only the changed rows are told.
    void setChips(std::vector<FilterChip> chips);
    QString activeId() const { return m_activeId; }
    void setActiveId(const QString& id);
    void setOnChange(std::function<void(const QString&)> onChange) { m_onChange = std::move(onChange); }

    // A tap on the chip `id`: handed to the owner.
    Q_INVOKABLE void tap(const QString& id);

signals:
    void activeIdChanged();

private:
    std::vector<FilterChip> m_chips;
    QString m_activeId;
    std::function<void(const QString&)> m_onChange;
};
