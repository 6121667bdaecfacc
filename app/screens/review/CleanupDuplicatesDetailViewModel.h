#pragma once

#include "DuplicateFilterButton.h"
#include "DuplicateGroupViewModel.h"
#include "ReviewDetailViewModel.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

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
class CleanupDuplicatesDetailViewModel : public ReviewDetailViewModel {
    Q_OBJECT
    QML_ELEMENT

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

    void reload() override;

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
    void applyDeletion() override;
    // The titles of the sets whose every copy the selection would delete, in
    // order; the screen asks a confirmation of its own naming them.
    Q_INVOKABLE QStringList setsLosingEveryCopy() const;
    // The confirmation that names those sets; empty when there is none. The
    // sets it named are the ones confirmDeletion() lets lose every copy.
    Q_INVOKABLE QString lastCopyMessage();

    // The QML side, by row of the list.
    Q_INVOKABLE void toggleGroupAt(int row);
    Q_INVOKABLE void toggleFileAt(int row, int fileIndex);
    Q_INVOKABLE void toggleExpandedAt(int row);

    DuplicateGroupListModel* groupList() const { return m_groupList; }
    bool showsEmptyState() const { return m_filteredGroups.empty(); }
    QString emptyTitle() const;
    QString emptyImageName() const;

signals:
    void filteredGroupsChanged();

private:
    std::vector<SelectedFile> selectedFiles() const override;
    SelectionTotals selectionTotals() const override;
    Publisher<int> versionPublisher(const CleanupDataProviding& provider) const override;
    // Only the sets the confirmation named may lose every copy: the deletion
    // keeps the last copy of any other.
    bool startFix(ReviewHost& host, std::vector<FileUrl> urls) override;
    void filterTapped(const QString& id) override;
    void setFilteredGroups(DuplicateGroupList groups);
    DuplicateGroupList groupsLosingEveryCopy() const;

    std::vector<DuplicateFilterButtonModel> m_filters = DuplicateFilterButtonModel::defaultFilters();
    DuplicateFilterButtonID m_activeFilter = DuplicateFilterButtonID::all();
    DuplicateGroupList m_filteredGroups;
    DuplicateGroupList m_groups;
    bool m_selectAllByDefault = false;
    DuplicateGroupListModel* m_groupList;
    // The ids of the sets the last lastCopyMessage() named.
    std::vector<std::string> m_setsNamedLosingEveryCopy;
};
