#pragma once

#include "DuplicateFilterButton.h"
#include "DuplicateGroupViewModel.h"
#include "FilterPanelModel.h"
#include "ReviewHost.h"

#include "engine/contracts/CleanupDataProviding.h"
#include "shared/async/Subscription.h"
#include "shared/model/ActionStatus.h"
#include "shared/model/FileUrl.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

Q_MOC_INCLUDE("DuplicateGroupListModel.h")

class DuplicateGroupListModel;

// The state behind the duplicate-files review: its own copy of the provider's
// duplicate sets, filtered by file kind, with the user's selection and its
// summary. It deletes nothing: the screen hands selectedFileURLs() to the
// provider's fix path. Main thread.
//
// Built from the provider at once and once more on the next turn of the event
// loop (when the provider's version publisher first answers); a later version
// equal to the one before changes nothing, and nothing follows once the model
// is gone.
class CleanupDuplicatesDetailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The section the review belongs to; the review is built from its
    // findings once it is set (a page sets it once, when it opens).
    Q_PROPERTY(ReviewHost* host READ host WRITE setHost NOTIFY hostChanged)
    // The six chips and the active one.
    Q_PROPERTY(FilterPanelModel* filterPanel READ filterPanel CONSTANT)
    // Selected files over every set, whatever the filter.
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedSize READ selectedSize NOTIFY selectionChanged)
    Q_PROPERTY(bool isAllSelected READ isAllSelected NOTIFY selectionChanged)
    // The sets the list shows, in order.
    Q_PROPERTY(DuplicateGroupListModel* groupList READ groupList CONSTANT)
    // The active filter has no set: the empty state shows instead of the list.
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY filteredGroupsChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY activeFilterChanged)
    Q_PROPERTY(QString emptyImageName READ emptyImageName NOTIFY activeFilterChanged)

public:
    // For a page: built empty, filled when its host is set; sets start unselected.
    explicit CleanupDuplicatesDetailViewModel(QObject* parent = nullptr);
    CleanupDuplicatesDetailViewModel(const CleanupDataProviding& provider, bool selectAllByDefault,
                                     QObject* parent = nullptr);
    ~CleanupDuplicatesDetailViewModel() override;

    void reload();

    const DuplicateGroupList& groups() const { return m_groups; }
    const DuplicateGroupList& filteredGroups() const { return m_filteredGroups; }
    // The filtered sets, or every set when the filter has none.
    const DuplicateGroupList& visibleGroups() const;
    static bool areAllSelected(const DuplicateGroupList& groups);
    const std::vector<DuplicateFilterButtonModel>& filters() const { return m_filters; }
    const DuplicateFilterButtonID& activeFilter() const { return m_activeFilter; }
    bool selectAllByDefault() const { return m_selectAllByDefault; }

    // Filters.
    void selectFilter(const DuplicateFilterButtonID& filter);
    DuplicateGroupList applyFilter(const DuplicateGroupList& groups) const;
    void updateFilterCleanFlags();
    DuplicateFilterButtonModel filterWithCleanFlag(const DuplicateFilterButtonModel& chip) const;

    // Selection.
    Q_INVOKABLE void toggleSelectAll();
    void toggleGroup(DuplicateGroupViewModel& group);
    // The list's file toggle: the file flips, the set's flag follows its
    // selectable files.
    void toggleFile(DuplicateGroupViewModel& group, std::size_t fileIndex);
    void updateSelectionSummary();

    // Deletion.
    std::vector<FileUrl> selectedFileURLs() const;
    void logDeletionPlan() const;
    void applyDeletion();
    // The titles of the sets whose every copy the selection would delete, in
    // order; the screen asks a confirmation of its own naming them.
    Q_INVOKABLE QStringList setsLosingEveryCopy() const;
    // The confirmation that names those sets; empty when there is none. The
    // sets it named are the ones confirmDeletion() lets lose every copy.
    Q_INVOKABLE QString lastCopyMessage();

    // Hands the selection to the provider: `startFix` says whether the
    // provider really started the fix. Only then does the review drop the
    // selected files from its copy. Returns whether it did.
    bool handOff(const std::function<bool(std::vector<FileUrl>)>& startFix);
    // A fix started by handOff() that fails or is
    // cancelled brings the review back to the provider's lists, so it never
    // shows a deletion that did not happen.
    void fixEnded(bool succeeded);
    // "Clean Files" confirmed on a page: the hand-off to the host's fix path.
    Q_INVOKABLE bool confirmDeletion();

    // The QML side, by row of the list.
    Q_INVOKABLE void toggleGroupAt(int row);
    Q_INVOKABLE void toggleFileAt(int row, int fileIndex);
    Q_INVOKABLE void toggleExpandedAt(int row);

    ReviewHost* host() const { return m_host; }
    void setHost(ReviewHost* host);
    FilterPanelModel* filterPanel() const { return m_filterPanel; }
    int selectedCount() const { return m_selectedCount; }
    QString selectedSize() const { return m_selectedSize; }
    bool isAllSelected() const { return m_isAllSelected; }
    DuplicateGroupListModel* groupList() const { return m_groupList; }
    bool showsEmptyState() const { return m_filteredGroups.empty(); }
    QString emptyTitle() const;
    QString emptyImageName() const;

signals:
    void hostChanged();
    void filtersChanged();
    void activeFilterChanged();
    void selectionChanged();
    void filteredGroupsChanged();

private:
    void start(const CleanupDataProviding& provider);
    void bind();
    void setFilteredGroups(DuplicateGroupList groups);
    DuplicateGroupList groupsLosingEveryCopy() const;

    std::vector<DuplicateFilterButtonModel> m_filters = DuplicateFilterButtonModel::defaultFilters();
    DuplicateFilterButtonID m_activeFilter = DuplicateFilterButtonID::all();
    DuplicateGroupList m_filteredGroups;
    DuplicateGroupList m_groups;
    int m_selectedCount = 0;
    QString m_selectedSize = QStringLiteral("0 B");
    bool m_isAllSelected = false;
    bool m_selectAllByDefault = false;
    const CleanupDataProviding* m_provider = nullptr;
    ReviewHost* m_host = nullptr;
    DuplicateGroupListModel* m_groupList;
    FilterPanelModel* m_filterPanel;
    Subscription m_versionSubscription;
    bool m_awaitingFix = false;
    // The ids of the sets the last lastCopyMessage() named.
    std::vector<std::string> m_setsNamedLosingEveryCopy;
};
