#pragma once

#include "platform/BrowserLauncher.h"
#include "shell/navigation/Router.h"
#include "shell/pages/RoutePageTable.h"
#include "shell/pages/RoutedPage.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

// What the main window's views show of the navigation state: the page on
// screen (from the route → page table), its background, and the login
// panel's flag that every page shares.
class MainWindowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application builds the main window's view model")

    // The current route's background (a WindowBackground name).
    Q_PROPERTY(QString backgroundName READ backgroundName NOTIFY routeChanged)
    // The page on screen; the same object for the life of the window.
    Q_PROPERTY(RoutedPage* page READ page CONSTANT)
    Q_PROPERTY(int pathLength READ pathLength NOTIFY routeChanged)
    // Whether the account's login panel is open.
    Q_PROPERTY(bool presentLoginView READ presentLoginView WRITE setPresentLoginView NOTIFY presentLoginViewChanged)
    // Why the feedback form did not open ("" when it did).
    Q_PROPERTY(QString feedbackProblem READ feedbackProblem NOTIFY feedbackProblemChanged)

public:
    // `pages` outlives the view model; sections may register into it until the window loads.
    MainWindowViewModel(Router* router, const RoutePageTable* pages, QUrl feedbackUrl, QObject* parent = nullptr);

    QString backgroundName() const;
    RoutedPage* page() const { return m_page; }
    int pathLength() const;
    bool presentLoginView() const { return m_presentLoginView; }
    void setPresentLoginView(bool presented);

    // The three ways the login panel closes: a path change, a closing
    // window, the Escape key (and a click outside the header).
    Q_INVOKABLE void dismissLogin() { setPresentLoginView(false); }
    // The header's sign-in button opens the panel, or closes it when open.
    Q_INVOKABLE void toggleLoginView() { setPresentLoginView(!m_presentLoginView); }
    Q_INVOKABLE void openFeedback();
    const QString& feedbackProblem() const { return m_feedbackProblem; }
    // Shows the feedback form in the browser, true when it did; tests replace it.
    BrowserLauncher::UrlOpener openUrl;
    Q_INVOKABLE void backOneStep();
    // Takes up pages registered since the view model was made.
    void refreshPage();

signals:
    void routeChanged();
    void presentLoginViewChanged();
    void feedbackProblemChanged();

private:
    void logPageInitialisation() const;
    void setFeedbackProblem(const QString& problem);

    QPointer<Router> m_router;
    const RoutePageTable* m_pages;
    RoutedPage* m_page;
    QUrl m_feedbackUrl;
    bool m_presentLoginView = false;
    QString m_feedbackProblem;
};
