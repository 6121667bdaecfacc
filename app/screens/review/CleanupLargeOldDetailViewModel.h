#pragma once

#include "LargeOldFilterButton.h"
#include "LargeOldGroupViewModel.h"
#include "FilterPanelModel.h"
#include "ReviewHost.h"

#include "engine/contracts/CleanupDataProviding.h"
#include "shared/async/Subscription.h"
#include "shared/model/ActionStatus.h"
#include "shared/model/FileUrl.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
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
class CleanupLargeOldDetailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The section the review belongs to; the review is built from its
    // findings once it is set (a page sets it once, when it opens).
    Q_PROPERTY(ReviewHost* host READ host WRITE setHost NOTIFY hostChanged)
    // The six chips and the active one.
    Q_PROPERTY(FilterPanelModel* filterPanel READ filterPanel CONSTANT)
    // "All": the five groups closed under a select-all row; a category: its group open.
    Q_PROPERTY(bool showsAllGroups READ showsAllGroups NOTIFY activeFilterChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedSize READ selectedSize NOTIFY selectionChanged)
    Q_PROPERTY(bool isAllSelected READ isAllSelected NOTIFY selectionChanged)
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

    void reload();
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

    std::vector<FileUrl> selectedFileURLs() const;
    void logDeletionPlan() const;
    void applyDeletion();

    // Hands the selection to the provider: `startFix` says whether the
    // provider really started the fix; only then does the review drop the
    // files from its copy. Returns whether it did.
    bool handOff(const std::function<bool(std::vector<FileUrl>)>& startFix);
    // A fix started by handOff() that fails or is cancelled brings the review
    // back to the provider's lists.
    void fixEnded(bool succeeded);
    // "Clean Files" confirmed on a page: the hand-off to the host's fix path.
    Q_INVOKABLE bool confirmDeletion();

    // A click on a closed group opens its category.
    Q_INVOKABLE void openGroupAt(int row);
    Q_INVOKABLE void toggleGroupAt(int row);
    Q_INVOKABLE void toggleFileAt(int row, int fileIndex);

    ReviewHost* host() const { return m_host; }
    void setHost(ReviewHost* host);
    FilterPanelModel* filterPanel() const { return m_filterPanel; }
    bool showsAllGroups() const { return m_activeFilter.isAll(); }
    int selectedCount() const { return m_selectedCount; }
    QString selectedSize() const { return m_selectedSize; }
    bool isAllSelected() const { return m_isAllSelected; }
    LargeOldGroupListModel* groupList() const { return m_groupList; }
    bool showsEmptyState() const;
    QString emptyTitle() const;
    QString emptyImageName() const;

signals:
    void hostChanged();
    void filtersChanged();
    void activeFilterChanged();
    void selectionChanged();
    void groupsChanged();

private:
    void start(const CleanupDataProviding& provider);
    void bind();
    void setFilteredGroups(LargeOldGroupList groups);
    // `groups` when the filter is "All", else the filtered ones; without the empty groups.
    LargeOldGroupList visibleGroupsWithFiles() const;

    LargeOldGroupList m_groups;
    LargeOldGroupList m_filteredGroups;
    LargeOldFilterButtonID m_activeFilter = LargeOldFilterButtonID::all();
    std::vector<LargeOldFilterButtonModel> m_filters = LargeOldFilterButtonModel::defaultFilters();
    int m_selectedCount = 0;
    QString m_selectedSize = QStringLiteral("0 B");
    bool m_isAllSelected = false;
    const CleanupDataProviding* m_provider = nullptr;
    ReviewHost* m_host = nullptr;
    LargeOldGroupListModel* m_groupList;
    FilterPanelModel* m_filterPanel;
    Subscription m_versionSubscription;
    bool m_awaitingFix = false;
};
