#pragma once

#include "FilterChip.h"

#include "engine/viewmodel/RowListModel.h"

#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

// The chips of a review's filter panel in display order, and which one is
// active. The panel keeps no state of its own: its owner (the review model)
// sets the chips and the active id, and hears a tapped chip through
// `onChange`. A chip whose flags change is told with dataChanged.
class FilterPanelModel : public ROW_LIST_MODEL(FilterChip) {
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

    const std::vector<FilterChip>& chips() const { return rows(); }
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
    QVariant roleData(const FilterChip& chip, int role) const override;

    QString m_activeId;
    std::function<void(const QString&)> m_onChange;
};
