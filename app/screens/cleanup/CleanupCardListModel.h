#pragma once

#include "CleanupCardModel.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The three category cards as a list for the page: a card whose snapshot
// changed is announced by dataChanged alone, so the page keeps its card items
// (and their hover state) across the flow's changes.
class CleanupCardListModel : public QAbstractListModel {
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

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<CleanupCardModel>& cards() const { return m_cards; }
    // Takes the new snapshots: rows that changed are announced, rows that
    // came or went are inserted or removed.
    void setCards(std::vector<CleanupCardModel> cards);

private:
    std::vector<CleanupCardModel> m_cards;
};
