#pragma once

#include "shared/configuration/AppConfiguration.h"
#include "shared/storage/UserDefaults.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <vector>

// The first-run terms gate: shown until the stored accepted version is the
// current one; Agree needs every document checked and stores the version;
// Decline leads to a page from which Close quits without storing anything.
class TermsGateModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)
    // "review" or "declined".
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    // One map per document: title, url, checked.
    Q_PROPERTY(QVariantList items READ itemsForView NOTIFY itemsChanged)
    Q_PROPERTY(bool canAgree READ canAgree NOTIFY itemsChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY modeChanged)

public:
    static constexpr int currentTermsVersion = 3;
    static inline const QString acceptedVersionKey = QStringLiteral("terms.acceptedVersion");

    struct LinkItem {
        QString title;
        QUrl url;
    };

    TermsGateModel(const AppConfiguration& configuration, UserDefaults userDefaults = UserDefaults::standard(),
                   QObject* parent = nullptr);

    // The three documents; their addresses are settings ("TERMSOFUSEURL",
    // "PRIVACYPOLICYURL", "LICENSEAGREEMENTURL"), https only.
    static std::vector<LinkItem> makeItems(const AppConfiguration& configuration);

    bool isPresented() const { return m_isPresented; }
    QString mode() const { return m_declined ? QStringLiteral("declined") : QStringLiteral("review"); }
    bool canAgree() const;
    QString explanation() const;
    QVariantList itemsForView() const;
    const std::vector<bool>& checks() const { return m_checks; }

    Q_INVOKABLE void setChecked(int index, bool checked);
    Q_INVOKABLE void decline();
    Q_INVOKABLE void back();
    // Agree: ignored unless every box is checked.
    Q_INVOKABLE void accept();
    // Close on the declined page: every window closes and the application quits.
    Q_INVOKABLE void closeApplication();
    Q_INVOKABLE void openDocument(int index) const;

    // Run after the terms were accepted.
    std::function<void()> onAccepted;
    // How the application quits; tests replace it.
    std::function<void()> quitApplication;

signals:
    void isPresentedChanged();
    void modeChanged();
    void itemsChanged();

private:
    std::vector<LinkItem> m_items;
    std::vector<bool> m_checks;
    bool m_declined = false;
    bool m_isPresented = false;
    UserDefaults m_userDefaults;
};
