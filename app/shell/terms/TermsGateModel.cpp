/*
 * Runs the first-run terms gate. It builds the document list from configuration, decides from the
 * stored accepted version whether the gate shows, and maps the two buttons onto the Review and
 * Declined pages. Check changes in the list are relayed as checksChanged and
 * rightButtonStateChanged, and a mode change also refreshes the right button's state. Accepting
 * writes the current version to user defaults and then calls onAccepted, while closing defers
 * quitApplication to the event loop. openUrl and quitApplication are plain function members, so
 * they can be replaced after construction.
 */
#include "shell/terms/TermsGateModel.h"

#include <QPointer>

#include "platform/BrowserLauncher.h"

#include "shared/network/ServiceAddress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace {

struct DocumentSetting {
    const char* title;
    const char* key;
    const char* defaultUrl;
};

// Each entry holds a title marked for translation, the configuration key holding its address, and
// the address used when that setting is unusable.
const DocumentSetting documentSettings[] = {
    {QT_TRANSLATE_NOOP("TermsGateView", "Terms of Use"), "TERMSOFUSEURL", "https://www.duvivevav.com/legal/terms-of-use"},
    {QT_TRANSLATE_NOOP("TermsGateView", "Privacy Policy"), "PRIVACYPOLICYURL", "https://www.duvivevav.com/legal/privacy-policy"},
    {QT_TRANSLATE_NOOP("TermsGateView", "License Agreement"), "LICENSEAGREEMENTURL",
     "https://www.duvivevav.com/legal/license-agreement"},
};

} // namespace

TermsGateModel::TermsGateModel(const AppConfiguration& configuration, UserDefaults userDefaults, QObject* parent)
    : QObject(parent)
    , m_documents(new TermsDocumentList(makeItems(configuration), this))
    , m_userDefaults(std::move(userDefaults))
{
    // Any dataChanged from the list means a box really flipped, which can change both canAgree and
    // the right button's state.
    connect(m_documents, &QAbstractItemModel::dataChanged, this, [this] {
        emit checksChanged();
        emit rightButtonStateChanged();
    });
    connect(this, &TermsGateModel::modeChanged, this, &TermsGateModel::rightButtonStateChanged);
    // A missing stored value reads as 0, which differs from the current version, so the gate shows
    // on first run. It also shows again whenever currentTermsVersion is raised.
    m_isPresented = m_userDefaults.value(acceptedVersionKey).toInt() != currentTermsVersion;
    openUrl = BrowserLauncher().asUrlOpener();
    quitApplication = [] {
        // Every window closes first, one after the other, then the application ends.
        for (QWindow* window : QGuiApplication::topLevelWindows())
            window->close();
        QCoreApplication::quit();
    };
}

std::vector<TermsGateModel::LinkItem> TermsGateModel::makeItems(const AppConfiguration& configuration)
{
    std::vector<LinkItem> items;
    for (const DocumentSetting& document : documentSettings) {
        QString address = configuration.text(QString::fromLatin1(document.key));
        // A document address that is not https is not offered; the default takes its place.
        if (address.isEmpty() || !address.startsWith(QLatin1String("https://"))
            || serviceaddress::problemWith(address))
            address = QString::fromLatin1(document.defaultUrl);
        // The title is translated once, here, and stored as text in the list.
        items.push_back({QCoreApplication::translate("TermsGateView", document.title), QUrl(address)});
    }
    return items;
}

QString TermsGateModel::explanation() const
{
    if (m_declined)
        return QCoreApplication::translate("TermsGateView",
                                           " Agreeing on terms is required in order to use the software. You can "
                                           "either go\n back and agree on terms or close this window");
    return QCoreApplication::translate("TermsGateView",
                                       "Tap the links below and read them carefully. By checking the boxes, you\n"
                                       "acknowledge that you have read and agree to the following terms");
}

QString TermsGateModel::leftButtonTitle() const
{
    return m_declined ? QCoreApplication::translate("TermsGateView", "Close")
                      : QCoreApplication::translate("TermsGateView", "Decline");
}

ActionButtonStyle::Value TermsGateModel::leftButtonStyle() const
{
    return m_declined ? ActionButtonStyle::Normal : ActionButtonStyle::Cta;
}

QString TermsGateModel::rightButtonTitle() const
{
    return m_declined ? QCoreApplication::translate("TermsGateView", "Back")
                      : QCoreApplication::translate("TermsGateView", "Agree");
}

ActionButtonState::Value TermsGateModel::rightButtonState() const
{
    // On the declined page Back is always enabled; on the review page Agree waits for every box to
    // be checked.
    return m_declined || canAgree() ? ActionButtonState::Normal : ActionButtonState::Disabled;
}

void TermsGateModel::setChecked(int index, bool checked)
{
    // The list's result is dropped: an unchanged box or an index out of range emits nothing.
    m_documents->setChecked(index, checked);
}

void TermsGateModel::pressLeftButton()
{
    if (m_declined)
        closeApplication();
    else
        decline();
}

void TermsGateModel::pressRightButton()
{
    if (m_declined)
        back();
    else
        accept();
}

void TermsGateModel::decline()
{
    if (m_declined)
        return;
    m_declined = true;
    emit modeChanged();
}

void TermsGateModel::back()
{
    if (!m_declined)
        return;
    m_declined = false;
    emit modeChanged();
}

void TermsGateModel::accept()
{
    // Agree does nothing on the declined page, with any box unchecked, or once already accepted,
    // so the version is stored at most once per presentation.
    if (m_declined || !canAgree() || !m_isPresented)
        return;
    m_userDefaults.setValue(acceptedVersionKey, currentTermsVersion);
    m_isPresented = false;
    // isPresented is cleared before onAccepted runs, so onAccepted already sees the gate hidden.
    emit isPresentedChanged();
    if (onAccepted)
        onAccepted();
}

void TermsGateModel::closeApplication()
{
    // Deferred by one event-loop turn so the press that triggered it returns before the windows
    // close. With this as the context object, the call is dropped if the model is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (quitApplication)
            quitApplication();
    });
}

void TermsGateModel::openDocument(int index)
{
    const auto& documents = m_documents->documents();
    if (index < 0 || std::size_t(index) >= documents.size())
        return;
    // An opener that fails later reports back through this callback; the QPointer skips it if the
    // model is gone by then.
    const auto whenNotOpened = [self = QPointer<TermsGateModel>(this)] {
        if (self)
            self->setLinkProblem(BrowserLauncher::notOpenedText);
    };
    // With no opener set, or one that returns false, the problem text shows at once. A successful
    // open clears any earlier problem.
    const bool opened = openUrl && openUrl(documents[std::size_t(index)].url, whenNotOpened);
    setLinkProblem(opened ? QString() : BrowserLauncher::notOpenedText);
}

void TermsGateModel::setLinkProblem(const QString& problem)
{
    if (problem == m_linkProblem)
        return;
    m_linkProblem = problem;
    emit linkProblemChanged();
}
