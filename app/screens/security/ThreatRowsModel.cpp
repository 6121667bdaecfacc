#include "screens/security/ThreatRowsModel.h"

#include "screens/security/ThreatDateText.h"

#include <QVariantMap>

#include <algorithm>

ThreatRowsModel::ThreatRowsModel(SecurityListKind list, QObject* parent)
    : QAbstractListModel(parent)
    , m_list(list)
{
}

int ThreatRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QHash<int, QByteArray> ThreatRowsModel::roleNames() const
{
    return {{ThreatIdRole, "threatId"},         {NameRole, "name"},
            {PathRole, "path"},                 {DateTextRole, "dateText"},
            {StateRole, "threatState"},         {StatusTextRole, "statusText"},
            {CheckboxEnabledRole, "checkboxEnabled"}, {FailureNoteRole, "failureNote"},
            {IsSelectedRole, "isSelected"},     {ButtonsRole, "buttons"}};
}

QVariant ThreatRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = m_rows[static_cast<size_t>(index.row())];
    const Threat& threat = row.threat;
    switch (role) {
    case ThreatIdRole:
        return threat.id.toString(QUuid::WithoutBraces);
    case NameRole:
        return threat.name;
    case PathRole:
        return threat.path;
    case DateTextRole:
        // Numeric, in the order and with the separators of the user's locale.
        return ThreatDateText::numeric(threat.dateDetected);
    case StateRole:
        {
        const auto raw = rawValue(threat.state);
        return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
    }
    case StatusTextRole:
        return ThreatRowLook::of(m_list, threat.state).statusText.value_or(QString());
    case CheckboxEnabledRole:
        return ThreatRowLook::of(m_list, threat.state).isCheckboxEnabled;
    case FailureNoteRole:
        return ThreatRowLook::of(m_list, threat.state).failureNote.value_or(QString());
    case IsSelectedRole:
        return row.isSelected;
    case ButtonsRole: {
        QVariantList buttons;
        for (const ThreatRowButton& button : ThreatRowLook::of(m_list, threat.state).buttons)
            buttons.append(QVariantMap{{QStringLiteral("action"), button.action},
                                       {QStringLiteral("normalIcon"), button.normalIcon},
                                       {QStringLiteral("hoverIcon"), button.hoverIcon},
                                       {QStringLiteral("isProcessing"), button.isProcessing},
                                       {QStringLiteral("isOtherProcessing"), button.isOtherProcessing},
                                       {QStringLiteral("tooltipTitle"), ThreatRowLook::tooltipTitle(button.normalIcon)}});
        return buttons;
    }
    default:
        return {};
    }
}

void ThreatRowsModel::update(const std::vector<Threat>& threats, const QSet<QUuid>& selection)
{
    std::vector<Row> next;
    next.reserve(threats.size());
    for (const Threat& threat : threats)
        next.push_back({threat, selection.contains(threat.id)});

    // Rows that left the list go first, from the end so indices stay valid.
    QSet<QUuid> nextIds;
    for (const Row& row : next)
        nextIds.insert(row.threat.id);
    for (int index = rowCount() - 1; index >= 0; --index) {
        if (nextIds.contains(m_rows[static_cast<size_t>(index)].threat.id))
            continue;
        beginRemoveRows({}, index, index);
        m_rows.erase(m_rows.begin() + index);
        endRemoveRows();
    }
    // Then, in list order, each row is either the one already there (changed
    // in place) or a new one inserted at its place.
    for (size_t index = 0; index < next.size(); ++index) {
        const int row = static_cast<int>(index);
        if (index < m_rows.size() && m_rows[index].threat.id == next[index].threat.id) {
            if (!(m_rows[index] == next[index])) {
                m_rows[index] = next[index];
                emit dataChanged(this->index(row), this->index(row));
            }
            continue;
        }
        const bool listedLater = std::any_of(m_rows.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_rows.size())),
                                             m_rows.end(),
                                             [&](const Row& existing) { return existing.threat.id == next[index].threat.id; });
        if (listedLater) {
            // The order changed: rare enough that a reset is the honest answer.
            beginResetModel();
            m_rows = std::move(next);
            endResetModel();
            return;
        }
        beginInsertRows({}, row, row);
        m_rows.insert(m_rows.begin() + row, next[index]);
        endInsertRows();
    }
}
