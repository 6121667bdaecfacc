#pragma once

#include "LargeOldFilterButton.h"
#include "LargeOldGroupViewModel.h"
#include "ReviewDetailViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

Q_MOC_INCLUDE("LargeOldGroupListModel.h")

class LargeOldGroupListModel;

// The state behind the large-and-old review: one group per category (always
// five, in category order), the user's filter and selection and the totals
// the header shows. It deletes nothing: the screen hands selectedFileURLs()
// to the provider's fix path. Main thread.
//
// Built from the provider at once and once more on the next turn of the event
// loop; the filter chosen survives a reload, the selection does not.
class CleanupLargeOldDetailViewModel : public ReviewDetailViewModel {
    Q_OBJECT
    QML_ELEMENT

    // "All": the five groups closed under a select-all row; a category: its group open.
    Q_PROPERTY(bool showsAllGroups READ showsAllGroups NOTIFY activeFilterChanged)
    Q_PROPERTY(LargeOldGroupListModel* groupList READ groupList CONSTANT)
    // The chosen category has no file (or nothing is shown at all).
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY groupsChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY activeFilterChanged)
    Q_PROPERTY(QString emptyImageName READ emptyImageName NOTIFY activeFilterChanged)

public:
    // For a page: built empty, filled when its host is set.
    explicit CleanupLargeOldDetailViewModel(QObject* parent = nullptr);
    explicit CleanupLargeOldDetailViewModel(const CleanupDataProviding& provider, QObject* parent = nullptr);
    ~CleanupLargeOldDetailViewModel() override;

    void reload() override;
    std::shared_ptr<LargeOldGroupViewModel> makeGroup(LargeAndOldFileCategory category) const;

    const LargeOldGroupList& groups() const { return m_groups; }
    const LargeOldGroupList& filteredGroups() const { return m_filteredGroups; }
    const std::vector<LargeOldFilterButtonModel>& filters() const { return m_filters; }
    const LargeOldFilterButtonID& activeFilter() const { return m_activeFilter; }

    void selectFilter(const LargeOldFilterButtonID& filter);
    LargeOldGroupList applyFilter(const LargeOldGroupList& groups) const;
    void updateFilterCleanFlags();

    Q_INVOKABLE void toggleSelectAll();
    void toggleGroup(LargeOldGroupViewModel& group);
    void toggleFile(std::size_t fileIndex, LargeOldGroupViewModel& group);
    void setGroupSelection(LargeOldGroupViewModel& group, bool selected);
    void updateSelectionSummary();

    void applyDeletion() override;

    // A click on a closed group opens its category.
    Q_INVOKABLE void openGroupAt(int row);
    Q_INVOKABLE void toggleGroupAt(int row);
    Q_INVOKABLE void toggleFileAt(int row, int fileIndex);

    bool showsAllGroups() const { return m_activeFilter.isAll(); }
    LargeOldGroupListModel* groupList() const { return m_groupList; }
    bool showsEmptyState() const;
    QString emptyTitle() const;
    QString emptyImageName() const;

signals:
    void groupsChanged();

private:
    std::vector<SelectedFile> selectedFiles() const override;
    SelectionTotals selectionTotals() const override;
    Publisher<int> versionPublisher(const CleanupDataProviding& provider) const override;
    bool startFix(ReviewHost& host, std::vector<FileUrl> urls) override;
    void filterTapped(const QString& id) override;
    void setFilteredGroups(LargeOldGroupList groups);
    // `groups` when the filter is "All", else the filtered ones; without the empty groups.
    LargeOldGroupList visibleGroupsWithFiles() const;

    LargeOldGroupList m_groups;
    LargeOldGroupList m_filteredGroups;
    LargeOldFilterButtonID m_activeFilter = LargeOldFilterButtonID::all();
    std::vector<LargeOldFilterButtonModel> m_filters = LargeOldFilterButtonModel::defaultFilters();
    LargeOldGroupListModel* m_groupList;
};
