#pragma once

#include "shell/navigation/Router.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

// What the main window's views show of the navigation state: the page on
// screen, its background, and the login panel's flag that every page shares.
// The section pages join later; until then each route shows its name.
class MainWindowViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString backgroundImageName READ backgroundImageName NOTIFY routeChanged)
    // "Home", "Cleanup", "Performance" or "Security".
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY routeChanged)
    // The page's printed form, e.g. "cleanup(detail(duplicates))".
    Q_PROPERTY(QString routeDescription READ routeDescription NOTIFY routeChanged)
    Q_PROPERTY(int pathLength READ pathLength NOTIFY routeChanged)
    Q_PROPERTY(bool presentLoginView READ presentLoginView WRITE setPresentLoginView NOTIFY presentLoginViewChanged)

public:
    MainWindowViewModel(Router* router, QUrl feedbackUrl, QObject* parent = nullptr);

    QString backgroundImageName() const;
    QString sectionTitle() const;
    QString routeDescription() const;
    int pathLength() const;
    bool presentLoginView() const { return m_presentLoginView; }
    void setPresentLoginView(bool presented);

    // The three ways the login panel closes: a path change, a closing
    // window, the Escape key (and a click outside the header).
    Q_INVOKABLE void dismissLogin() { setPresentLoginView(false); }
    Q_INVOKABLE void openFeedback() const;
    Q_INVOKABLE void backOneStep();

signals:
    void routeChanged();
    void presentLoginViewChanged();

private:
    void logPageInitialisation() const;

    QPointer<Router> m_router;
    QUrl m_feedbackUrl;
    bool m_presentLoginView = false;
};
