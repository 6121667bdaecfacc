/*
 * Serves each threat row's fields to QML by role name and keeps the row list in step with a threat
 * vector and a page's selection. The constructor maps each Role to the name the QML delegates
 * read. roleData derives the status, checkbox, failure-note and button roles from
 * ThreatRowLook::of with this model's list kind, computed afresh on every read. update rebuilds
 * the rows from the threats and selection and hands them to RowListModel keyed by threat id.
 */
#include "screens/security/ThreatRowsModel.h"

#include "screens/security/ThreatDateText.h"
#include "shared/formatting/AccessibleNames.h"

#include <QVariantMap>

// These are the property names the delegate binds to; the state role is exposed as threatState.
ThreatRowsModel::ThreatRowsModel(SecurityListKind list, QObject* parent)
    : RowListModel({{ThreatIdRole, "threatId"},
                    {NameRole, "name"},
                    {PathRole, "path"},
                    {DateTextRole, "dateText"},
                    {StateRole, "threatState"},
                    {StatusTextRole, "statusText"},
                    {CheckboxEnabledRole, "checkboxEnabled"},
                    {FailureNoteRole, "failureNote"},
                    {IsSelectedRole, "isSelected"},
                    {ButtonsRole, "buttons"},
                    {AccessibleNameRole, "accessibleName"}},
                   parent)
    , m_list(list)
{
}

QVariant ThreatRowsModel::roleData(const ThreatRow& row, int role) const
{
    const Threat& threat = row.threat;
    switch (role) {
    case ThreatIdRole:
        // Braces are dropped so QML gets the bare uuid text.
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
        // The raw value is copied with its explicit size, so it need not end in a null byte.
        const auto raw = rawValue(threat.state);
        return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
    }
    case StatusTextRole:
        // A missing text becomes an empty string, so QML always receives a string.
        return ThreatRowLook::of(m_list, threat.state).statusText.value_or(QString());
    case CheckboxEnabledRole:
        return ThreatRowLook::of(m_list, threat.state).isCheckboxEnabled;
    case FailureNoteRole:
        return ThreatRowLook::of(m_list, threat.state).failureNote.value_or(QString());
    case IsSelectedRole:
        return row.isSelected;
    case AccessibleNameRole:
        return nameInPlace(threat.name, threat.path);
    case ButtonsRole: {
        QVariantList buttons;
        // Each button becomes a map keyed by the ThreatRowButton field names, plus a tooltip title
        // derived from its normal icon.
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
        // Any role outside the enum yields an invalid QVariant.
        return {};
    }
}

void ThreatRowsModel::update(const std::vector<Threat>& threats, const QSet<QUuid>& selection)
{
    std::vector<ThreatRow> next;
    next.reserve(threats.size());
    // Selection is matched by threat id, so an id in the selection with no threat in this vector
    // has no effect.
    for (const Threat& threat : threats)
        next.push_back({threat, selection.contains(threat.id)});
    // A reordered list is rare enough that a reset is the honest answer.
    replaceRowsByKey(std::move(next), [](const ThreatRow& row) { return row.threat.id; }, Newcomers::insert);
}
