/*
 * Exposes the Cleanup category cards to QML as a row model, with one named role per card field.
 * roleData reads each field from the card snapshot and converts enums to int for QML; setCards
 * replaces rows in place.
 */
#include "CleanupCardListModel.h"

#include "shared/model/CleanupUiSubStepId.h"

// These role names are the names QML delegates use.
CleanupCardListModel::CleanupCardListModel(QObject* parent)
    : RowListModel({{TypeRole, "cardType"},
                    {TitleRole, "title"},
                    {SubtitleRole, "subtitle"},
                    {SubtitleColorRole, "subtitleColor"},
                    {IconNameRole, "iconName"},
                    {ValueTextRole, "valueText"},
                    {BackgroundImageRole, "backgroundImage"},
                    {HoverImageRole, "hoverImage"},
                    {TappableRole, "tappable"},
                    {LayoutRole, "cardLayout"}},
                   parent)
{
}

QVariant CleanupCardListModel::roleData(const CleanupCardModel& card, int role) const
{
    switch (role) {
    // Enum values go out as int, so QML compares them with the numbers of the C++ enums.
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

void CleanupCardListModel::setCards(std::vector<CleanupCardModel> cards)
{
    // In-place replacement means unchanged rows keep their items and changed ones get only
    // dataChanged.
    replaceRowsInPlace(std::move(cards));
}
