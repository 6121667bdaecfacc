#pragma once

#include "CleanupCardModel.h"

#include "engine/viewmodel/RowListModel.h"

#include <QtQml/qqmlregistration.h>

#include <vector>

// The three category cards as a list for the page: a card whose snapshot
// changed is announced by dataChanged alone, so the page keeps its card items
// (and their hover state) across the flow's changes.
class CleanupCardListModel : public ROW_LIST_MODEL(CleanupCardModel) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Cleanup call to action keeps the cards")

public:
    enum Role {
        TypeRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        SubtitleColorRole,
        IconNameRole,
        ValueTextRole,
        BackgroundImageRole,
        HoverImageRole,
        TappableRole,
        LayoutRole,
    };
    Q_ENUM(Role)

    // The card's layout, as CleanupCardModel::Layout.
    enum class Layout { TitleOnly, SubtitleBeside, SubtitleAndValue };
    Q_ENUM(Layout)

    explicit CleanupCardListModel(QObject* parent = nullptr);

    const std::vector<CleanupCardModel>& cards() const { return rows(); }
    // Takes the new snapshots: rows that changed are announced, rows that
    // came or went are inserted or removed.
    void setCards(std::vector<CleanupCardModel> cards);

private:
    QVariant roleData(const CleanupCardModel& card, int role) const override;
};
