/*
 * Base of the file reviews: it follows a provider, reloading on each new version, and turns the
 * kind's selected files into a log, a summary and a hand-off to the host's fix. setHost() is the
 * entry point: it links the host's fixEnded signal and starts following the host's provider.
 * handOff() then drops rows only after the host accepts the fix, and fixEnded() reloads if that
 * fix fails or is cancelled.
 */
#include "ReviewDetailViewModel.h"
#include "screens/review/ReviewLog.h"

#include "ReviewReloadBinding.h"

#include "engine/logging/DashboardLogger.h"
#include "shared/formatting/Formatting.h"

ReviewDetailViewModel::ReviewDetailViewModel(QString filesNoun, QObject* parent)
    : QObject(parent)
    , m_filesNoun(std::move(filesNoun))
    , m_filterPanel(new FilterPanelModel(this))
{
    // A chip tap reaches the kind's filterTapped() only after construction, so the virtual call
    // lands in the subclass.
    m_filterPanel->setOnChange([this](const QString& id) { filterTapped(id); });
}

ReviewDetailViewModel::~ReviewDetailViewModel() = default;

void ReviewDetailViewModel::setHost(ReviewHost* host)
{
    // The findings of one section for the review's whole life.
    if (!host || m_host)
        return;
    m_host = host;
    connect(host, &ReviewHost::fixEnded, this, &ReviewDetailViewModel::fixEnded);
    emit hostChanged();
    start(host->provider());
}

void ReviewDetailViewModel::start(const CleanupDataProviding& provider)
{
    m_provider = &provider;
    reload();
    // The first reload runs at once; the binding's first value, the current version, brings a
    // second reload on a later turn.
    m_versionSubscription = bindReloads(this, versionPublisher(provider), [this] { reload(); });
}

std::vector<FileUrl> ReviewDetailViewModel::selectedFileURLs() const
{
    std::vector<FileUrl> urls;
    // Moving out is fine: each entry lives in the temporary vector that selectedFiles() returned,
    // which lasts for the whole loop.
    for (SelectedFile& file : selectedFiles())
        urls.push_back(std::move(file.url));
    return urls;
}

void ReviewDetailViewModel::logDeletionPlan() const
{
    const std::vector<SelectedFile> selected = selectedFiles();
    if (selected.empty()) {
        logReview(QStringLiteral("🟡 No %1 selected for deletion").arg(m_filesNoun));
        return;
    }
    // With two selected files and the noun "duplicate files", this writes "Preparing to delete 2
    // duplicate files:", then one bullet line per file with its size.
    logReview(QStringLiteral("🧹 Preparing to delete %1 %2:").arg(selected.size()).arg(m_filesNoun));
    for (const SelectedFile& file : selected)
        logReview(QStringLiteral("   • ") + file.fileName + QStringLiteral(" (") + file.formattedSize + QStringLiteral(")"));
}

bool ReviewDetailViewModel::handOff(const std::function<bool(std::vector<FileUrl>)>& startFix)
{
    std::vector<FileUrl> urls = selectedFileURLs();
    logDeletionPlan();
    // A refused fix leaves the rows, the selection and m_awaitingFix untouched.
    if (!startFix(std::move(urls)))
        return false;
    // Set only for a fix this review started, so fixEnded() ignores fixes started elsewhere.
    m_awaitingFix = true;
    applyDeletion();
    return true;
}

void ReviewDetailViewModel::fixEnded(bool succeeded)
{
    if (!m_awaitingFix)
        return;
    m_awaitingFix = false;
    // On success the dropped rows already match the disk; on failure or cancel the provider's
    // lists are read again.
    if (!succeeded)
        reload();
}

bool ReviewDetailViewModel::confirmDeletion()
{
    if (!m_host)
        return false;
    return handOff([this](std::vector<FileUrl> urls) { return startFix(*m_host, std::move(urls)); });
}

void ReviewDetailViewModel::setSelectionSummary(bool isAllSelected)
{
    const SelectionTotals totals = selectionTotals();
    m_selectedCount = totals.files;
    // Only stores the values; the caller emits selectionChanged() once its rows are up to date.
    m_selectedSize = formatByteCount(totals.bytes, ByteCountStyle::file);
    m_isAllSelected = isAllSelected;
}
