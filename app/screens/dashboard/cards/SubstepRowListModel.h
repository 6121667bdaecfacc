#pragma once

#include "SubstepShownRow.h"

#include "engine/viewmodel/RowListModel.h"

#include <QtQml/qqmlregistration.h>

#include <vector>

class DetailsPopoverVM;

namespace dashboardcards {

// The rows of a card back. A new list replaces the old row by row: a row
// whose content changed emits dataChanged, rows come and go by insert and
// remove, so a row's own view state (turned, popover open) survives a refresh.
class SubstepRowListModel : public ROW_LIST_MODEL(SubstepShownRow) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rows are made by the card presenters")

public:
    enum Role {
        RowIdRole = Qt::UserRole + 1,
        IconSourceRole,
        TitleRole,
        SubtitleTextRole,
        SubtitleColorRole,
        StatusRole,
        HasActionRole,
        ActionTextRole,
        ActionColorRole,
        IsFlipRowRole,
        IsAccentedRole,
        MinHeightRole,
        BackHeightRole,
        BackStatusTextRole,
        BackStatusColorRole,
        BackColumnsRole,
        DetailsRole,
        // The list itself, so a row can ask for its own action.
        ListModelRole,
    };

    explicit SubstepRowListModel(QObject* parent = nullptr);
    ~SubstepRowListModel() override;

    void setRows(std::vector<SubstepRowView> views);

    // The row's own action (navigation, purge); the row view decides when.
    Q_INVOKABLE void tap(int row);

private:
    QVariant roleData(const SubstepShownRow& row, int role) const override;
    static bool sameContent(const SubstepRowView& a, const SubstepRowView& b);
    std::shared_ptr<DetailsPopoverVM> makeDetails(const SubstepRowView& view);
};

} // namespace dashboardcards
