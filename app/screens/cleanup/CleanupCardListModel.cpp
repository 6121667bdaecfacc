#include "CleanupCardListModel.h"

#include "shared/model/CleanupUiSubStepId.h"

int CleanupCardListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant CleanupCardListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= m_cards.size())
        return {};
    const CleanupCardModel& card = m_cards[std::size_t(index.row())];
    switch (role) {
    case TypeRole: return int(card.type);
    case TitleRole: return card.title();
    case SubtitleRole: return card.subtitle();
    case SubtitleColorRole: return int(card.subtitleColor());
    case IconNameRole: return card.iconName();
    case ValueTextRole: return card.valueText();
    case BackgroundImageRole: return card.backgroundImageName();
    case HoverImageRole: return card.hoverImageName();
    case TappableRole: return card.isTappable();
    case LayoutRole: return int(card.layout());
    default: return {};
    }
}

QHash<int, QByteArray> CleanupCardListModel::roleNames() const
{
    return {{TypeRole, "cardType"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {SubtitleColorRole, "subtitleColor"},
            {IconNameRole, "iconName"},
            {ValueTextRole, "valueText"},
            {BackgroundImageRole, "backgroundImage"},
            {HoverImageRole, "hoverImage"},
            {TappableRole, "tappable"},
            {LayoutRole, "cardLayout"}};
}

void CleanupCardListModel::setCards(std::vector<CleanupCardModel> cards)
{
    const std::size_t kept = std::min(cards.size(), m_cards.size());
    for (std::size_t row = 0; row < kept; ++row) {
        if (m_cards[row] == cards[row])
            continue;
        m_cards[row] = cards[row];
        emit dataChanged(index(int(row)), index(int(row)));
    }
    if (cards.size() > m_cards.size()) {
        beginInsertRows(QModelIndex(), int(m_cards.size()), int(cards.size()) - 1);
        m_cards.insert(m_cards.end(), cards.begin() + qsizetype(m_cards.size()), cards.end());
        endInsertRows();
    } else if (cards.size() < m_cards.size()) {
        beginRemoveRows(QModelIndex(), int(cards.size()), int(m_cards.size()) - 1);
        m_cards.erase(m_cards.begin() + qsizetype(cards.size()), m_cards.end());
        endRemoveRows();
    }
}
