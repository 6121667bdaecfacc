#pragma once

#include "FilterChip.h"
#include "FilterPanelModel.h"
#include "ReviewHost.h"

#include "engine/contracts/CleanupDataProviding.h"
#include "shared/async/Subscription.h"
#include "shared/model/FileUrl.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// What the two file reviews (duplicate files, large and old files) share: the
// host and provider they are built from, the reload on each new version, the
// filter panel, the selection's summary and the hand-off of the selection to
// the host's fix path. A review kind supplies its groups through the hooks
// below; the QML sees the properties here and those of the kind. Main thread.
class ReviewDetailViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    // The section the review belongs to; the review is built from its
    // findings once it is set (a page sets it once, when it opens).
    Q_PROPERTY(ReviewHost* host READ host WRITE setHost NOTIFY hostChanged)
    // The six chips and the active one.
    Q_PROPERTY(FilterPanelModel* filterPanel READ filterPanel CONSTANT)
    // Selected files over every group, whatever the filter.
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedSize READ selectedSize NOTIFY selectionChanged)
    Q_PROPERTY(bool isAllSelected READ isAllSelected NOTIFY selectionChanged)

public:
    ~ReviewDetailViewModel() override;

    // Builds the groups anew from the provider.
    virtual void reload() = 0;

    std::vector<FileUrl> selectedFileURLs() const;
    void logDeletionPlan() const;
    // Drops the selected files from the review's copy.
    virtual void applyDeletion() = 0;

    // Hands the selection to the provider: `startFix` says whether the
    // provider really started the fix. Only then does the review drop the
    // selected files from its copy. Returns whether it did.
    bool handOff(const std::function<bool(std::vector<FileUrl>)>& startFix);
    // A fix started by handOff() that fails or is cancelled brings the review
    // back to the provider's lists, so it never shows a deletion that did not
    // happen.
    void fixEnded(bool succeeded);
    // "Clean Files" confirmed on a page: the hand-off to the host's fix path.
    Q_INVOKABLE bool confirmDeletion();

    ReviewHost* host() const { return m_host; }
    void setHost(ReviewHost* host);
    FilterPanelModel* filterPanel() const { return m_filterPanel; }
    int selectedCount() const { return m_selectedCount; }
    QString selectedSize() const { return m_selectedSize; }
    bool isAllSelected() const { return m_isAllSelected; }

signals:
    void hostChanged();
    void filtersChanged();
    void activeFilterChanged();
    void selectionChanged();

protected:
    // A selected file as the deletion plan and the summary see it.
    struct SelectedFile {
        FileUrl url;
        QString fileName;
        QString formattedSize;
        std::int64_t sizeBytes = 0;
    };

    // `filesNoun` names the review's files in its log ("duplicate files").
    ReviewDetailViewModel(QString filesNoun, QObject* parent);

    // Follows `provider` from now on: built at once, rebuilt on each new version.
    void start(const CleanupDataProviding& provider);
    const CleanupDataProviding* provider() const { return m_provider; }

    // The selected files over every group, in list order.
    virtual std::vector<SelectedFile> selectedFiles() const = 0;
    // How many files are selected and their bytes: what the summary shows,
    // counted without making each file's entry of selectedFiles().
    struct SelectionTotals {
        int files = 0;
        std::int64_t bytes = 0;
    };
    virtual SelectionTotals selectionTotals() const = 0;
    // The totals over groups (pointers to groups) of files with isSelected()
    // and sizeBytes().
    template<typename GroupList>
    static SelectionTotals selectionTotalsOf(const GroupList& groups)
    {
        SelectionTotals totals;
        for (const auto& group : groups) {
            for (const auto& file : group->files()) {
                if (file.isSelected()) {
                    ++totals.files;
                    totals.bytes += file.sizeBytes();
                }
            }
        }
        return totals;
    }
    virtual Publisher<int> versionPublisher(const CleanupDataProviding& provider) const = 0;
    // The host's fix path for this kind of file.
    virtual bool startFix(ReviewHost& host, std::vector<FileUrl> urls) = 0;
    // A tap on the chip whose id is `id`.
    virtual void filterTapped(const QString& id) = 0;

    // The id of the chip in `filters` that `id` names, as a copy: selecting
    // a filter rebuilds the chips (their clean flags), so a reference into
    // `filters` would not outlive the selection.
    template<typename FilterButton>
    static std::optional<decltype(FilterButton::id)> filterWithId(const std::vector<FilterButton>& filters,
                                                                  const QString& id)
    {
        for (const FilterButton& chip : filters) {
            if (chip.id.description() == id)
                return chip.id;
        }
        return std::nullopt;
    }

    // Shows `filters` (button models with an id, texts, icons and a clean
    // flag) on the panel, `active` marked.
    template<typename FilterButton, typename FilterID>
    void showFilters(const std::vector<FilterButton>& filters, const FilterID& active)
    {
        std::vector<FilterChip> chips;
        for (const FilterButton& chip : filters)
            chips.push_back({chip.id.description(), chip.text, chip.icon, chip.iconActive, chip.iconClean, chip.isClean});
        m_filterPanel->setChips(std::move(chips));
        m_filterPanel->setActiveId(active.description());
        emit filtersChanged();
    }

    // Counts the selected files; the caller tells the list and emits
    // selectionChanged() once its rows show the new selection.
    void setSelectionSummary(bool isAllSelected);
    void setAllSelected(bool isAllSelected) { m_isAllSelected = isAllSelected; }

private:
    QString m_filesNoun;
    FilterPanelModel* m_filterPanel;
    int m_selectedCount = 0;
    QString m_selectedSize = QStringLiteral("0 B");
    bool m_isAllSelected = false;
    const CleanupDataProviding* m_provider = nullptr;
    ReviewHost* m_host = nullptr;
    Subscription m_versionSubscription;
    bool m_awaitingFix = false;
};
