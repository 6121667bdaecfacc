#pragma once

#include "FilterPanelModel.h"
#include "JunkFilterButtonID.h"
#include "JunkFilterButtonModel.h"
#include "JunkGroupListModel.h"
#include "JunkGroupViewModel.h"
#include "JunkSubgroupListModel.h"

#include "engine/contracts/CleanupDataProviding.h"
#include "shared/async/Subscription.h"
#include "shared/model/JunkFileGroup.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <set>
#include <vector>

class ReviewHost;

// The state behind the junk review: the five category groups built from the
// provider's junk findings, the active filter and its chips, the selection
// and its summary. Every reload selects everything. A removal hands the
// selected folder kinds to the host, in JunkFileGroup order, and drops them
// from this copy only when the host really started the clean; when that
// clean fails or is cancelled the review reads the provider again.
// Main thread.
class CleanupJunkDetailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A review route makes the junk review")

    // The chips, with the active one.
    Q_PROPERTY(FilterPanelModel* filterPanel READ filterPanel CONSTANT)
    // The All view is shown (else one category).
    Q_PROPERTY(bool showsAll READ showsAll NOTIFY activeFilterChanged)
    // The five category rows of the All view.
    Q_PROPERTY(JunkGroupListModel* groupsModel READ groupsModel CONSTANT)
    // The folder rows of the category shown.
    Q_PROPERTY(JunkSubgroupListModel* subgroupsModel READ subgroupsModel CONSTANT)
    // The category shown: its description, and whether its folders are all selected.
    Q_PROPERTY(QString activeGroupDescription READ activeGroupDescription NOTIFY activeFilterChanged)
    Q_PROPERTY(bool activeGroupFullySelected READ activeGroupFullySelected NOTIFY selectionChanged)
    // The category shown has no folder left: the empty state shows.
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY groupsChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY activeFilterChanged)
    Q_PROPERTY(QString emptyPicture READ emptyPicture NOTIFY activeFilterChanged)
    // Files in the selected folders and their size.
    Q_PROPERTY(int selectedCount READ selectedCountForView NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedSize READ selectedSize NOTIFY selectionChanged)
    // Every group is fully selected.
    Q_PROPERTY(bool isAllSelected READ isAllSelected NOTIFY selectionChanged)
    // A removal is being handed over.
    Q_PROPERTY(bool isUpdating READ isUpdating NOTIFY isUpdatingChanged)

public:
    CleanupJunkDetailViewModel(const CleanupDataProviding& provider, JunkFilterButtonID initialFilter,
                               ReviewHost* host = nullptr, QObject* parent = nullptr);
    ~CleanupJunkDetailViewModel() override;

    // The five groups in category order; a category without an engine group
    // gets an empty one, and of two engine groups with one id the first wins.
    static std::vector<JunkGroupViewModel> makeGroups(const std::vector<GroupedCleanupSnapshot::Group>& groups);
    static JunkGroupViewModel makeGroup(JunkFileCategory category,
                                        const std::vector<GroupedCleanupSnapshot::Group>& groups);

    void reload();
    void bind();

    // Filters.
    const std::vector<JunkFilterButtonModel>& filters() const { return m_filters; }
    JunkFilterButtonID activeFilter() const { return m_activeFilter; }
    void selectFilter(JunkFilterButtonID id);
    std::vector<const JunkGroupViewModel*> applyFilter(const std::vector<JunkGroupViewModel>& groups) const;
    void updateFilterCleanFlags();

    // Selection.
    void toggleSelectAll();
    void toggleGroup(std::size_t groupIndex);
    void setGroupSelection(std::size_t groupIndex, bool selected);
    void toggleSubgroup(const std::string& subgroupId);
    void forceSelectAll();
    void updateParentSelection(const std::string& subgroupId);
    void updateSelectionSummary();
    static bool isGroupFullySelected(const JunkGroupViewModel& group);

    // Deletion.
    void logDeletionPlan() const;
    void applyDeletion();
    const std::set<JunkFileGroup>& selectedSubgroupIDs() const { return m_selectedSubgroupIDs; }
    // The remove button: plan, hand-off, and the rows dropped once the host started the clean.
    Q_INVOKABLE void removeSelected();

    // From QML.
    Q_INVOKABLE void selectFilter(const QString& id);
    Q_INVOKABLE void toggleSelectAllFromView() { toggleSelectAll(); }
    Q_INVOKABLE void toggleGroupAt(int row);
    // A click on a category row: that category's view.
    Q_INVOKABLE void openGroupAt(int row);
    Q_INVOKABLE void setActiveGroupSelection(bool selected);
    Q_INVOKABLE void toggleSubgroupAt(int row);
    Q_INVOKABLE void backOneStep() const;

    const std::vector<JunkGroupViewModel>& groups() const { return m_groups; }
    std::vector<const JunkGroupViewModel*> filteredGroups() const { return applyFilter(m_groups); }
    std::int64_t selectedCount() const { return m_selectedCount; }
    int selectedCountForView() const;
    QString selectedSize() const { return m_selectedSize; }
    bool isAllSelected() const { return m_isAllSelected; }
    bool isUpdating() const { return m_isUpdating; }
    FilterPanelModel* filterPanel() const { return m_filterPanel; }
    JunkGroupListModel* groupsModel() const { return m_groupsModel; }
    JunkSubgroupListModel* subgroupsModel() const { return m_subgroupsModel; }
    bool showsAll() const { return m_activeFilter.isAll(); }
    QString activeGroupDescription() const;
    bool activeGroupFullySelected() const;
    bool showsEmptyState() const;
    QString emptyTitle() const;
    QString emptyPicture() const;

signals:
    void activeFilterChanged();
    void selectionChanged();
    void groupsChanged();
    void isUpdatingChanged();

private:
    JunkGroupViewModel* activeGroup();
    const JunkGroupViewModel* activeGroup() const;
    // Brings the rows and the chips on screen up to date.
    void publish();
    void setUpdating(bool updating);
    void onFixEnded(bool succeeded);

    const CleanupDataProviding& m_provider;
    QPointer<ReviewHost> m_host;
    std::vector<JunkFilterButtonModel> m_filters = JunkFilterButtonModel::defaultFilters();
    JunkFilterButtonID m_activeFilter = JunkFilterButtonID::all();
    std::vector<JunkGroupViewModel> m_groups;
    std::int64_t m_selectedCount = 0;
    QString m_selectedSize = QStringLiteral("0 B");
    std::set<JunkFileGroup> m_selectedSubgroupIDs;
    bool m_isAllSelected = false;
    bool m_isUpdating = false;
    // A clean this review started is running.
    bool m_awaitsFix = false;
    std::vector<Subscription> m_cancellables;
    FilterPanelModel* m_filterPanel;
    JunkGroupListModel* m_groupsModel;
    JunkSubgroupListModel* m_subgroupsModel;
};
