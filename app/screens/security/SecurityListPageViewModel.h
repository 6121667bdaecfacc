#pragma once

#include "screens/security/ThreatRowLook.h"
#include "screens/security/ThreatRowsModel.h"

#include "shared/model/Threat.h"

#include <QObject>
#include <QSet>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class SecurityViewModel;

// A Security list page (the threats or the quarantine): the selection over the
// section's view model, the bulk and single actions with their confirmation,
// and the header's counts. The lists, the busy flags and the work belong to
// the section's view model; a page holds only what the user picked.
//
// A bulk action sends the selected ids that are still listed and actionable
// and empties the selection; a single action sends its one id and drops it
// from the selection. Both send one click event before they call the work.
class SecurityListPageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Security section builds its pages")

    // "Threats Report" or "Quarantine".
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    // The rows of the list, each with its look and selection.
    Q_PROPERTY(ThreatRowsModel* rows READ rows CONSTANT)
    // Items listed, whatever their state: none shows the empty page.
    Q_PROPERTY(int listedCount READ listedCount NOTIFY changed)
    // Actionable items, and the header's text for them ("3 threats").
    Q_PROPERTY(int threatsCount READ threatsCount NOTIFY changed)
    Q_PROPERTY(QString threatsCountText READ threatsCountText NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(bool isActionEnabled READ isActionEnabled NOTIFY changed)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY changed)
    Q_PROPERTY(bool isAllSelected READ isAllSelected NOTIFY changed)
    // The header menu's entries: {id, title, isEnabled}.
    Q_PROPERTY(QVariantList actions READ actions NOTIFY changed)
    // The back button goes to the Security home page (else one step back).
    Q_PROPERTY(bool shouldNavigateToHome READ shouldNavigateToHome NOTIFY changed)
    // Threats page: quarantine entries that are or are becoming quarantined;
    // the "View Quarantined Files" link shows from one.
    Q_PROPERTY(int quarantinedCount READ quarantinedCount NOTIFY changed)
    // The confirmation on screen: "" for none, else the action's id.
    Q_PROPERTY(QString confirmingAction READ confirmingAction NOTIFY confirmationChanged)

public:
    using Work = void (SecurityViewModel::*)(const QSet<QUuid>&);

    SecurityListPageViewModel(SecurityListKind list, SecurityViewModel* securityViewModel,
                              bool isSharedServices = false, QObject* parent = nullptr);

    SecurityListKind list() const { return m_list; }
    QString title() const;
    QString subtitle() const;
    ThreatRowsModel* rows() { return &m_rows; }
    int listedCount() const;
    int threatsCount() const;
    QString threatsCountText() const;
    int selectedCount() const { return static_cast<int>(m_selectedThreatIds.size()); }
    bool isActionEnabled() const { return !m_selectedThreatIds.isEmpty(); }
    bool isProcessing() const;
    bool isAllSelected() const;
    QVariantList actions() const;
    bool shouldNavigateToHome() const;
    int quarantinedCount() const;
    QString confirmingAction() const { return m_confirmingAction; }
    const QSet<QUuid>& selectedThreatIds() const { return m_selectedThreatIds; }
    const std::optional<QUuid>& pendingThreatId() const { return m_pendingThreatId; }
    // The header's count text for `count` items: the number, then " threats".
    static QString countText(qint64 count);

    Q_INVOKABLE void toggleSelection(const QString& threatId);
    Q_INVOKABLE void setAllSelected(bool selected);
    // The header menu picked `actionId`: its confirmation for the selection.
    Q_INVOKABLE void handleBulkAction(const QString& actionId);
    // A row's button: its confirmation for that one item.
    Q_INVOKABLE void requestRowAction(const QString& actionId, const QString& threatId);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancelConfirmation();
    // "View Quarantined Files" on the threats page.
    Q_INVOKABLE void viewQuarantine();

    // Without confirmation: what a confirmed dialog runs.
    void performBulkAction(const QString& actionId);
    void performSingleAction(const QString& actionId, const QUuid& threatId);

    std::function<void()> onViewQuarantineTapped;

signals:
    void changed();
    void confirmationChanged();

private:
    const std::vector<Threat>& listedThreats() const;
    std::optional<Work> workFor(const QString& actionId) const;
    QString buttonName(const QString& actionId, bool bulk) const;
    QStringList actionIds() const;
    void refresh();

    SecurityListKind m_list;
    SecurityViewModel* m_securityViewModel;
    bool m_isSharedServices;
    ThreatRowsModel m_rows;
    QSet<QUuid> m_selectedThreatIds;
    QString m_confirmingAction;
    bool m_confirmingSingle = false;
    std::optional<QUuid> m_pendingThreatId;
};
