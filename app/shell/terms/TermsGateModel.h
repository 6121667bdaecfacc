#pragma once

#include "design/ActionButtonState.h"
#include "design/ActionButtonStyle.h"
#include "platform/BrowserLauncher.h"
#include "shared/configuration/AppConfiguration.h"
#include "shared/storage/UserDefaults.h"
#include "shell/terms/TermsDocumentList.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

// The first-run terms gate: shown until the stored accepted version is the
// current one; Agree needs every document checked and stores the version;
// Decline leads to a page from which Close quits without storing anything.
// Every difference between the two pages of the sheet is decided here; the
// view shows the values and forwards the two buttons and the Return key.
class TermsGateModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application builds the terms gate")

public:
    enum class Mode { Review, Declined };
    Q_ENUM(Mode)

private:
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)
    // Which page of the sheet shows.
    Q_PROPERTY(TermsGateModel::Mode mode READ mode NOTIFY modeChanged)
    // The documents with their check boxes.
    Q_PROPERTY(TermsDocumentList* documents READ documents CONSTANT)
    Q_PROPERTY(bool canAgree READ canAgree NOTIFY checksChanged)
    // The page's explanation text.
    Q_PROPERTY(QString explanation READ explanation NOTIFY modeChanged)
    // The document list shows on the review page only.
    Q_PROPERTY(bool showsDocuments READ showsDocuments NOTIFY modeChanged)
    // Left button: "Decline" (cta) on review, "Close" (normal) when declined.
    Q_PROPERTY(QString leftButtonTitle READ leftButtonTitle NOTIFY modeChanged)
    Q_PROPERTY(ActionButtonStyle::Value leftButtonStyle READ leftButtonStyle NOTIFY modeChanged)
    // Right button, the default action: "Agree" (disabled until every box is
    // checked) on review, "Back" when declined.
    Q_PROPERTY(QString rightButtonTitle READ rightButtonTitle NOTIFY modeChanged)
    Q_PROPERTY(ActionButtonState::Value rightButtonState READ rightButtonState NOTIFY rightButtonStateChanged)
    // Why the last document link did not open ("" when it did).
    Q_PROPERTY(QString linkProblem READ linkProblem NOTIFY linkProblemChanged)

public:
    static constexpr int currentTermsVersion = 3;
    static inline const QString acceptedVersionKey = QStringLiteral("terms.acceptedVersion");

    using LinkItem = TermsDocumentList::Document;

    TermsGateModel(const AppConfiguration& configuration, UserDefaults userDefaults = UserDefaults::standard(),
                   QObject* parent = nullptr);

    // The three documents; their addresses are settings ("TERMSOFUSEURL",
    // "PRIVACYPOLICYURL", "LICENSEAGREEMENTURL"), https only.
    static std::vector<LinkItem> makeItems(const AppConfiguration& configuration);

    bool isPresented() const { return m_isPresented; }
    Mode mode() const { return m_declined ? Mode::Declined : Mode::Review; }
    TermsDocumentList* documents() const { return m_documents; }
    bool canAgree() const { return m_documents->allChecked(); }
    QString explanation() const;
    const std::vector<bool>& checks() const { return m_documents->checks(); }
    bool showsDocuments() const { return !m_declined; }
    QString leftButtonTitle() const;
    ActionButtonStyle::Value leftButtonStyle() const;
    QString rightButtonTitle() const;
    ActionButtonState::Value rightButtonState() const;
    const QString& linkProblem() const { return m_linkProblem; }

    Q_INVOKABLE void setChecked(int index, bool checked);
    Q_INVOKABLE void decline();
    Q_INVOKABLE void back();
    // Agree: ignored unless every box is checked.
    Q_INVOKABLE void accept();
    // Close on the declined page: every window closes and the application quits.
    Q_INVOKABLE void closeApplication();
    Q_INVOKABLE void openDocument(int index);
    // The two buttons of the page on screen; Return presses the right one.
    Q_INVOKABLE void pressLeftButton();
    Q_INVOKABLE void pressRightButton();

    // Run after the terms were accepted.
    std::function<void()> onAccepted;
    // How the application quits; tests replace it.
    std::function<void()> quitApplication;
    // Shows a document in the browser, true when it did; tests replace it.
    BrowserLauncher::UrlOpener openUrl;

signals:
    void isPresentedChanged();
    void modeChanged();
    void checksChanged();
    void rightButtonStateChanged();
    void linkProblemChanged();

private:
    void setLinkProblem(const QString& problem);

    TermsDocumentList* m_documents;
    bool m_declined = false;
    bool m_isPresented = false;
    UserDefaults m_userDefaults;
    QString m_linkProblem;
};
