/*
 * Backs the library diagnostics screen. loadDiagnostics runs the library source on a worker
 * thread, and then applyDiagnostics, on the main thread, copies the typed entries of the returned
 * map into the screen's fields and builds the copyable library report. showCodeSigningInfo reads
 * the second source the same way, but it only copies that report and raises the alert, leaving the
 * fields alone. Each read holds the view model through a QPointer, so a read that outlives the
 * view model ends without touching it. m_loadsInFlight counts the reads still running, and only
 * the newest load's result is applied.
 */
#include "screens/security/SecurityDiagnosticsViewModel.h"

#include "screens/security/SecurityDiagnosticsReport.h"

#include "shared/async/DetachedTask.h"
#include "shared/async/ThreadPoolWork.h"
#include "shared/formatting/Formatting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {

// A missing key or any non-boolean type reads as false, so a string "true" does not count.
bool boolAt(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    return value.metaType().id() == QMetaType::Bool && value.toBool();
}

// Only a string value is taken; a missing key or a number gives an empty path.
QString textAt(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}

// Only an integer size replaces the one shown; anything else keeps it.
void sizeAt(const QVariantMap& map, const QString& key, std::optional<QString>& field)
{
    const QVariant value = map.value(key);
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        field = formatByteCount(value.toLongLong(), ByteCountStyle::file);
        break;
    default:
        break;
    }
}

// Clearing first drops whatever formats the clipboard held before, leaving only this text.
void copyText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace

// Both sources are kept as given; an empty one is read as an empty map by the lambdas below.
SecurityDiagnosticsViewModel::SecurityDiagnosticsViewModel(Source libraryDiagnostics, Source codeSigningDiagnostics,
                                                           QObject* parent)
    : QObject(parent)
    , m_libraryDiagnostics(std::move(libraryDiagnostics))
    , m_codeSigningDiagnostics(std::move(codeSigningDiagnostics))
{
}

SecurityDiagnosticsViewModel::~SecurityDiagnosticsViewModel() = default;

void SecurityDiagnosticsViewModel::loadDiagnostics()
{
    // Counted before the read starts, so isLoading is already true at the changed signal below. It
    // stays true while any read, even a superseded one, is still running. For example, two quick
    // refreshes give a count of 2; after the first ends the count is 1 and the screen is still
    // loading, and after the second it is 0.
    ++m_loadsInFlight;
    // The token marks this read, so isLatest can later tell whether a newer begin came after it.
    const CancellationToken load = m_diagnosticsLoads.begin();
    emit changed();
    QPointer<SecurityDiagnosticsViewModel> self(this);
    // The lambda captures copies of the source and token and a guarded pointer rather than this,
    // so the worker never touches the view model, and a destroyed view model is noticed after the
    // await.
    startDetached([self, source = m_libraryDiagnostics, load]() -> QCoro::Task<void> {
        // The report reads files and folders: never on the main thread.
        auto reading = runInThreadPool([source] { return source ? source() : QVariantMap(); });
        const QVariantMap diagnostics = co_await reading;
        // The view model was destroyed during the read, so its count and fields are not touched.
        if (!self)
            co_return;
        // Decremented for every finished read, latest or not, so the count returns to zero once
        // all reads are done.
        --self->m_loadsInFlight;
        // A newer read (a second "Refresh") has the last word.
        if (self->m_diagnosticsLoads.isLatest(load))
            self->applyDiagnostics(diagnostics);
        // finish runs whether or not this read's result was applied.
        self->m_diagnosticsLoads.finish(load);
        emit self->changed();
        emit self->loaded();
    });
}

// Every field is rewritten from this one map, so a key missing from a newer read resets its flag
// to false and its path to empty. Sizes are the exception: sizeAt keeps the last integer size
// shown.
void SecurityDiagnosticsViewModel::applyDiagnostics(const QVariantMap& diagnostics)
{
    m_rawDiagnostics = diagnostics;
    m_isInitialized = boolAt(diagnostics, QStringLiteral("is_initialized"));
    m_isQuarantineInitialized = boolAt(diagnostics, QStringLiteral("quarantine_initialized"));
    m_libKwScanExists = boolAt(diagnostics, QStringLiteral("libkwscan_exists"));
    m_libKwScanPath = textAt(diagnostics, QStringLiteral("libkwscan_path"));
    sizeAt(diagnostics, QStringLiteral("libkwscan_size"), m_libKwScanSize);
    m_libKwScanQuarantined = boolAt(diagnostics, QStringLiteral("libkwscan_quarantined"));
    m_libKwQuarExists = boolAt(diagnostics, QStringLiteral("libkwquar_exists"));
    m_libKwQuarPath = textAt(diagnostics, QStringLiteral("libkwquar_path"));
    sizeAt(diagnostics, QStringLiteral("libkwquar_size"), m_libKwQuarSize);
    m_libKwQuarQuarantined = boolAt(diagnostics, QStringLiteral("libkwquar_quarantined"));
    m_libKwUpdateExists = boolAt(diagnostics, QStringLiteral("libkwupdatesdk_exists"));
    m_libKwUpdatePath = textAt(diagnostics, QStringLiteral("libkwupdatesdk_path"));
    sizeAt(diagnostics, QStringLiteral("libkwupdatesdk_size"), m_libKwUpdateSize);
    m_libKwUpdateQuarantined = boolAt(diagnostics, QStringLiteral("libkwupdatesdk_quarantined"));
    // True only when all three exists flags are true; any missing key makes it false.
    m_allLibrariesExist = m_libKwScanExists && m_libKwQuarExists && m_libKwUpdateExists;
    m_bundlePath = textAt(diagnostics, QStringLiteral("bundle_path"));
    m_frameworksPath = textAt(diagnostics, QStringLiteral("bundle_frameworks_path"));
    m_kwSdkDir = textAt(diagnostics, QStringLiteral("kw_sdk_dir"));
    m_definitionsDir = textAt(diagnostics, QStringLiteral("malware_definitions_dir"));
    m_quarantineDir = textAt(diagnostics, QStringLiteral("quarantine_dir"));
    // Set on every applied load, whatever the map holds.
    m_hasCodeSigningInfo = true;
    // Built here from the same map, so copyToClipboard always copies the report of the last
    // applied load.
    m_rawDiagnosticsText = SecurityDiagnosticsReport::libraryReport(m_rawDiagnostics);
    emit changed();
}

void SecurityDiagnosticsViewModel::toggleRawData()
{
    // Only flips the flag; the report text was already built by applyDiagnostics.
    m_showRawData = !m_showRawData;
    emit changed();
}

void SecurityDiagnosticsViewModel::copyToClipboard() const
{
    // Empty until a load has been applied.
    copyText(m_rawDiagnosticsText);
}

void SecurityDiagnosticsViewModel::showCodeSigningInfo()
{
    QPointer<SecurityDiagnosticsViewModel> self(this);
    // There is no token and no count here: two quick presses each copy a report, the text of
    // whichever read finishes last stays on the clipboard, and isLoading is not affected.
    startDetached([self, source = m_codeSigningDiagnostics]() -> QCoro::Task<void> {
        auto reading = runInThreadPool([source] { return source ? source() : QVariantMap(); });
        const QVariantMap diagnostics = co_await reading;
        if (!self)
            co_return;
        // The copy happens on the main thread after the await, and only while the view model still
        // exists.
        copyText(SecurityDiagnosticsReport::codeSigningReport(diagnostics));
        self->m_showCodeSigningAlert = true;
        emit self->changed();
        emit self->codeSigningCopied();
    });
}

void SecurityDiagnosticsViewModel::dismissCodeSigningAlert()
{
    // Only hides the alert; the copied text stays on the clipboard.
    m_showCodeSigningAlert = false;
    emit changed();
}
