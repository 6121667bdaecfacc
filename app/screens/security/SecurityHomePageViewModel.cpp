/*
 * Presents the Security home page from the section's SecurityViewModel. Every property is computed
 * on each read from that model's current state and passed through the SecurityHomeLook rules. The
 * model's stateChanged is forwarded as changed, so the page rereads them all. The only state kept
 * here is whether the cancel-scan confirmation is on screen. Button presses go to the section's
 * view model, while the three review links call whichever callbacks the section has set.
 */
#include "screens/security/SecurityHomePageViewModel.h"

#include "screens/security/SecurityHomeLook.h"
#include "screens/security/SecurityTexts.h"

#include <QClipboard>
#include <QGuiApplication>

SecurityHomePageViewModel::SecurityHomePageViewModel(SecurityViewModel* securityViewModel, QObject* parent)
    : QObject(parent)
    , m_securityViewModel(securityViewModel)
{
    // This one signal-to-signal connection refreshes every property at once; without it the page
    // would keep the values of its first read.
    connect(securityViewModel, &SecurityViewModel::stateChanged, this, &SecurityHomePageViewModel::changed);
}

SecurityViewModel::ViewState SecurityHomePageViewModel::viewStateKind() const
{
    // The cast relies on SecurityViewModel::ViewState having the same underlying values as
    // SecurityViewState::Kind.
    return static_cast<SecurityViewModel::ViewState>(viewState().kind);
}

std::optional<QString> SecurityHomePageViewModel::errorMessage() const
{
    // An initialization error takes precedence over a scan error; with neither, the subtitle falls
    // back to its default error text.
    if (m_securityViewModel->initializationError())
        return m_securityViewModel->initializationError();
    return m_securityViewModel->scanErrorMessage();
}

std::optional<Date> SecurityHomePageViewModel::lastScanDate() const
{
    // Once there are results, their completion time is used as it is, with no fallback to the
    // quarantine.
    if (m_securityViewModel->securityData())
        return m_securityViewModel->scanCompletedAt();
    // Only entries still in the quarantined state count, and the latest detection date among them
    // wins; entries in any other state are ignored.
    std::optional<Date> newest;
    for (const Threat& entry : m_securityViewModel->quarantinedThreats().threats)
        if (entry.state == ThreatState::quarantined && (!newest || entry.dateDetected > *newest))
            newest = entry.dateDetected;
    return newest;
}

QString SecurityHomePageViewModel::title() const { return SecurityHomeLook::title(viewState()); }
QString SecurityHomePageViewModel::subtitle() const { return SecurityHomeLook::subtitle(viewState(), errorMessage()); }
QString SecurityHomePageViewModel::actionButtonTitle() const { return SecurityHomeLook::actionButtonTitle(viewState()); }

QString SecurityHomePageViewModel::databaseUpdateText() const
{
    const auto& lastUpdate = m_securityViewModel->context().lastDefinitionsUpdate;
    // lastDefinitionsUpdate is a callable that may be empty. An empty one counts as never updated,
    // and the property then becomes an empty string.
    return SecurityHomeLook::databaseUpdateText(lastUpdate ? lastUpdate() : std::nullopt).value_or(QString());
}

QString SecurityHomePageViewModel::circleImageName() const { return SecurityHomeLook::circleImageName(viewState()); }
QColor SecurityHomePageViewModel::glowColor() const { return SecurityHomeLook::glowColor(viewState()); }
bool SecurityHomePageViewModel::showsRing() const { return SecurityHomeLook::showsRing(viewState()); }

int SecurityHomePageViewModel::threatsCount() const
{
    const SecurityViewState state = viewState();
    // The state's count is shown only in warning; every other kind shows 0, whatever count it
    // carries.
    return state.kind == SecurityViewState::Kind::warning ? state.count : 0;
}

QString SecurityHomePageViewModel::threatsIcon() const { return SecurityHomeLook::threatsIcon(viewState()); }

int SecurityHomePageViewModel::threatsSubtitle() const
{
    // The enum's order gives the 0, 1 and 2 the page reads, so reordering ThreatsSubtitle changes
    // what the page shows.
    return static_cast<int>(SecurityHomeLook::threatsSubtitle(viewState(), lastScanDate().has_value()));
}

QString SecurityHomePageViewModel::lastScanText() const { return SecurityHomeLook::lastScanText(lastScanDate()); }

bool SecurityHomePageViewModel::threatsCardOpens() const
{
    return SecurityHomeLook::threatsCardOpensOnClick(viewState(), threatsCount());
}

int SecurityHomePageViewModel::quarantineCount() const
{
    const auto& entries = m_securityViewModel->quarantinedThreats().threats;
    // Counts only entries in the quarantined state; entries still being moved into quarantine are
    // left out.
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [](const Threat& entry) { return entry.state == ThreatState::quarantined; }));
}

QString SecurityHomePageViewModel::quarantineIcon() const { return SecurityHomeLook::quarantineIcon(quarantineCount()); }

bool SecurityHomePageViewModel::quarantineLinkActive() const
{
    return SecurityHomeLook::quarantineLinkIsActive(viewState(), quarantineCount());
}

bool SecurityHomePageViewModel::quarantineCardOpens() const
{
    return SecurityHomeLook::quarantineCardOpensOnClick(viewState(), quarantineCount());
}

void SecurityHomePageViewModel::mainButtonClicked()
{
    // During a scan the button does not cancel directly; it raises the confirmation, and
    // confirmCancelScan does the cancelling.
    if (viewState().kind == SecurityViewState::Kind::scanning) {
        m_showCancelScanConfirm = true;
        emit changed();
        return;
    }
    // Every other kind, error included, starts a scan, which also serves as the restart.
    m_securityViewModel->startScan();
}

void SecurityHomePageViewModel::confirmCancelScan()
{
    m_securityViewModel->cancelScan();
    dismissCancelScan();
}

void SecurityHomePageViewModel::dismissCancelScan()
{
    m_showCancelScanConfirm = false;
    emit changed();
}

void SecurityHomePageViewModel::openThreats()
{
    // Each link does nothing until the section sets its callback.
    if (onThreatsReviewTapped)
        onThreatsReviewTapped();
}

void SecurityHomePageViewModel::openQuarantine()
{
    if (onQuarantineReviewTapped)
        onQuarantineReviewTapped();
}

void SecurityHomePageViewModel::openDiagnostics()
{
    if (onDiagnosticsTapped)
        onDiagnosticsTapped();
}

void SecurityHomePageViewModel::copyErrorDetails() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Copies the subtitle as it is built now, so outside the error state it copies that state's
    // line.
    clipboard->setText(subtitle());
}

QString SecurityHomePageViewModel::threatsTooltipText()
{
    return SecurityTexts::trPlatform("Harmful files detected. Move them to Quarantine to secure your Mac.");
}
