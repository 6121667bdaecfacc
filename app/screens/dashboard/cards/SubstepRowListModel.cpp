/*
 * Exposes a card back's rows to QML as a list model with one role per drawn property, and keeps
 * each row's details popover across refreshes. setRows pairs each new view with the old row at the
 * same index. It reuses that row's popover when sameContent holds, builds a new one otherwise, and
 * hands the list to replaceRowsInPlace with the same test. roleData reads values from the stored
 * view on each request, and tap runs the stored onTap for a row index coming from QML.
 */
#include "SubstepRowListModel.h"

#include "CardAssets.h"

#include "design/DetailsPopoverVM.h"

namespace dashboardcards {

namespace {

QVariantList columnsValue(const std::vector<BatteryColumn>& columns)
{
    // Each column becomes a map of label, value and the colour role as an int, the form the QML
    // delegate reads.
    QVariantList list;
    for (const BatteryColumn& column : columns)
        list.append(QVariantMap{{QStringLiteral("label"), column.label},
                                {QStringLiteral("value"), column.value},
                                {QStringLiteral("colorRole"), int(column.valueColor)}});
    return list;
}

bool sameDetails(const std::optional<RowDetails>& a, const std::optional<RowDetails>& b)
{
    // Details on one side only never match; two rows without details do match.
    if (a.has_value() != b.has_value())
        return false;
    // The title closures cannot be compared directly, so both are rendered with the same colour
    // and the resulting strings are compared.
    return !a || (a->status == b->status && a->message == b->message && a->highlightRole == b->highlightRole
                  && a->titleBuilder(QColor(Qt::white)) == b->titleBuilder(QColor(Qt::white)));
}

} // namespace

// The role numbers must match the Role enum and the switch in roleData; the strings are the names
// QML delegates bind to.
SubstepRowListModel::SubstepRowListModel(QObject* parent)
    : RowListModel({{RowIdRole, "rowId"},
                    {IconSourceRole, "iconSource"},
                    {TitleRole, "title"},
                    {SubtitleTextRole, "subtitleText"},
                    {SubtitleColorRole, "subtitleColorRole"},
                    {StatusRole, "status"},
                    {HasActionRole, "hasAction"},
                    {ActionTextRole, "actionText"},
                    {ActionColorRole, "actionColorRole"},
                    {IsFlipRowRole, "isFlipRow"},
                    {IsAccentedRole, "isAccented"},
                    {MinHeightRole, "minHeight"},
                    {BackHeightRole, "backHeight"},
                    {BackStatusTextRole, "backStatusText"},
                    {BackStatusColorRole, "backStatusColorRole"},
                    {BackColumnsRole, "backColumns"},
                    {DetailsRole, "details"},
                    {ListModelRole, "listModel"}},
                   parent)
{
}

SubstepRowListModel::~SubstepRowListModel() = default;

QVariant SubstepRowListModel::roleData(const SubstepShownRow& shown, int role) const
{
    const SubstepRowView& row = shown.view;
    switch (role) {
    case RowIdRole: return row.id;
    // The icon name is turned into an image source only when this role is read.
    case IconSourceRole: return cardImage(row.iconName);
    case TitleRole: return row.title;
    case SubtitleTextRole: return row.subtitle.text;
    case SubtitleColorRole: return int(row.subtitle.color);
    case StatusRole: return int(row.status);
    case HasActionRole: return row.actionTitle.has_value();
    case ActionTextRole: return row.actionTitle ? row.actionTitle->text : QString();
    case ActionColorRole: return int(row.actionTitle ? row.actionTitle->color : DSColor::Text::Link);
    case IsFlipRowRole: return row.isFlipRow;
    case IsAccentedRole: return row.isAccented();
    // Raised to the 49-point minimum; e.g. 30 reads as 49.
    case MinHeightRole: return rowHeight(row.minHeight);
    case BackHeightRole: return row.backHeight;
    // Both back-status roles are derived from the row status on every read, so they never go
    // stale.
    case BackStatusTextRole: return backStatusText(row.status).text;
    case BackStatusColorRole: return int(backStatusText(row.status).color);
    case BackColumnsRole: return columnsValue(row.backContent);
    // Hands QML a raw pointer; the shared_ptr in the shown row keeps the popover alive for as long
    // as the row keeps it.
    case DetailsRole: return QVariant::fromValue(shown.details.get());
    // The const_cast is needed only because roleData is const; QML receives the model itself.
    case ListModelRole: return QVariant::fromValue(const_cast<SubstepRowListModel*>(this));
    default: return {};
    }
}

bool SubstepRowListModel::sameContent(const SubstepRowView& a, const SubstepRowView& b)
{
    // onTap is not compared, so a row whose only change is its action counts as unchanged and
    // keeps its popover.
    return a.id == b.id && a.iconName == b.iconName && a.title == b.title && a.subtitle == b.subtitle
        && a.status == b.status && a.actionTitle == b.actionTitle && a.isFlipRow == b.isFlipRow
        && a.backContent == b.backContent && a.minHeight == b.minHeight && a.backHeight == b.backHeight
        && sameDetails(a.details, b.details);
}

std::shared_ptr<DetailsPopoverVM> SubstepRowListModel::makeDetails(const SubstepRowView& view)
{
    // A row without details gets no popover.
    if (!view.details)
        return nullptr;
    // The popover is built from a copy of the details, so it does not depend on the view, which
    // setRows moves out afterwards. It is parented to this model, and the deleter uses deleteLater
    // rather than delete.
    const RowDetails details = *view.details;
    // A view may still hold a popover of a row that changed: it goes once
    // control is back in the event loop.
    return std::shared_ptr<DetailsPopoverVM>(
        new DetailsPopoverVM(
            details.status, details.message, details.titleBuilder,
            [role = details.highlightRole](DSColor::ColorScheme scheme) { return DSColor::color(role, scheme); },
            this),
        [](DetailsPopoverVM* popover) { popover->deleteLater(); });
}

void SubstepRowListModel::setRows(std::vector<SubstepRowView> views)
{
    // A row whose content is unchanged keeps its details popover; the actions
    // are closures over the newest state, so the new view is always taken.
    std::vector<SubstepShownRow> next;
    next.reserve(views.size());
    // Row i of the new list is compared only with row i of the old one. A row inserted at the
    // front therefore makes every later row look changed, and each of them gets a new popover.
    for (std::size_t row = 0; row < views.size(); ++row) {
        const bool unchanged = row < rows().size() && sameContent(rows()[row].view, views[row]);
        std::shared_ptr<DetailsPopoverVM> details = unchanged ? rows()[row].details : makeDetails(views[row]);
        // The new view is stored even when unchanged, so the onTap closures are the newest ones.
        next.push_back({std::move(views[row]), std::move(details)});
    }
    // The same test decides which rows replaceRowsInPlace reports as changed.
    replaceRowsInPlace(std::move(next), [](const SubstepShownRow& shown, const SubstepShownRow& next) {
        return sameContent(shown.view, next.view);
    });
}

void SubstepRowListModel::tap(int row)
{
    // An index from QML that is outside the list is ignored.
    if (row < 0 || row >= rowCount())
        return;
    // A copy: the action may refresh the rows.
    const std::function<void()> action = rows()[size_t(row)].view.onTap;
    // An empty function is not called.
    if (action)
        action();
}

} // namespace dashboardcards
