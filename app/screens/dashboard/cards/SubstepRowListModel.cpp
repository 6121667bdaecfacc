#include "SubstepRowListModel.h"

#include "CardAssets.h"

#include "design/DetailsPopoverVM.h"

namespace dashboardcards {

namespace {

QVariantList columnsValue(const std::vector<BatteryColumn>& columns)
{
    QVariantList list;
    for (const BatteryColumn& column : columns)
        list.append(QVariantMap{{QStringLiteral("label"), column.label},
                                {QStringLiteral("value"), column.value},
                                {QStringLiteral("colorRole"), int(column.valueColor)}});
    return list;
}

bool sameDetails(const std::optional<RowDetails>& a, const std::optional<RowDetails>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->status == b->status && a->message == b->message && a->highlightRole == b->highlightRole
                  && a->titleBuilder(QColor(Qt::white)) == b->titleBuilder(QColor(Qt::white)));
}

} // namespace

SubstepRowListModel::SubstepRowListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

SubstepRowListModel::~SubstepRowListModel() = default;

int SubstepRowListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> SubstepRowListModel::roleNames() const
{
    return {
        {RowIdRole, "rowId"},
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
        {ListModelRole, "listModel"},
    };
}

QVariant SubstepRowListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const SubstepRowView& row = m_rows[size_t(index.row())];
    switch (role) {
    case RowIdRole: return row.id;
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
    case MinHeightRole: return rowHeight(row.minHeight);
    case BackHeightRole: return row.backHeight;
    case BackStatusTextRole: return backStatusText(row.status).text;
    case BackStatusColorRole: return int(backStatusText(row.status).color);
    case BackColumnsRole: return columnsValue(row.backContent);
    case DetailsRole: return QVariant::fromValue(m_details[size_t(index.row())].data());
    case ListModelRole: return QVariant::fromValue(const_cast<SubstepRowListModel*>(this));
    default: return {};
    }
}

bool SubstepRowListModel::sameContent(const SubstepRowView& a, const SubstepRowView& b)
{
    return a.id == b.id && a.iconName == b.iconName && a.title == b.title && a.subtitle == b.subtitle
        && a.status == b.status && a.actionTitle == b.actionTitle && a.isFlipRow == b.isFlipRow
        && a.backContent == b.backContent && a.minHeight == b.minHeight && a.backHeight == b.backHeight
        && sameDetails(a.details, b.details);
}

DetailsPopoverVM* SubstepRowListModel::makeDetails(const SubstepRowView& view)
{
    if (!view.details)
        return nullptr;
    const RowDetails details = *view.details;
    return new DetailsPopoverVM(
        details.status, details.message, details.titleBuilder,
        [role = details.highlightRole](DSColor::ColorScheme scheme) { return DSColor::color(role, scheme); }, this);
}

void SubstepRowListModel::setRows(std::vector<SubstepRowView> rows)
{
    const size_t common = std::min(rows.size(), m_rows.size());
    for (size_t i = 0; i < common; ++i) {
        const bool changed = !sameContent(m_rows[i], rows[i]);
        // The actions are closures over the newest state: always taken.
        m_rows[i] = rows[i];
        if (!changed)
            continue;
        if (m_details[i])
            m_details[i]->deleteLater();
        m_details[i] = makeDetails(rows[i]);
        emit dataChanged(index(int(i)), index(int(i)));
    }
    if (rows.size() < m_rows.size()) {
        beginRemoveRows({}, int(rows.size()), int(m_rows.size()) - 1);
        for (size_t i = rows.size(); i < m_details.size(); ++i) {
            if (m_details[i])
                m_details[i]->deleteLater();
        }
        m_rows.resize(rows.size());
        m_details.resize(rows.size());
        endRemoveRows();
    } else if (rows.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(rows.size()) - 1);
        for (size_t i = m_rows.size(); i < rows.size(); ++i) {
            m_rows.push_back(rows[i]);
            m_details.push_back(makeDetails(rows[i]));
        }
        endInsertRows();
    }
}

void SubstepRowListModel::tap(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // A copy: the action may refresh the rows.
    const std::function<void()> action = m_rows[size_t(row)].onTap;
    if (action)
        action();
}

} // namespace dashboardcards
