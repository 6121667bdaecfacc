#pragma once

#include "shared/navigation/Route.h"
#include "shell/pages/RoutePage.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The page on screen, as the page area and the page itself see it. One object
// for the life of the window, updated in place as the route changes, so that
// a section's page stays loaded while the user moves between its subroutes.
// A page declares `required property RoutedPage page`.
class RoutedPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main window owns the routed page")

    // The QML component of the page; it changes only when another page is due.
    Q_PROPERTY(QUrl component READ component NOTIFY componentChanged)
    // The section's view model the page reads, or null.
    Q_PROPERTY(QObject* viewModel READ viewModel NOTIFY componentChanged)
    // The route's section.
    Q_PROPERTY(RoutedPage::Section section READ section NOTIFY routeChanged)
    // "Home", "Cleanup", "Performance" or "Security".
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY routeChanged)
    // The subroute in its printed form ("detail(duplicates)"), for log lines.
    Q_PROPERTY(QString subroute READ subroute NOTIFY routeChanged)

public:
    enum class Section { Dashboard, Cleanup, Performance, Security };
    Q_ENUM(Section)

    explicit RoutedPage(QObject* parent = nullptr);

    QUrl component() const { return m_page.component; }
    QObject* viewModel() const { return m_page.viewModel; }
    Section section() const { return m_section; }
    QString sectionTitle() const;
    QString subroute() const { return m_subroute; }

    // Shows `route` with `page`; announces only what changed.
    void show(const Route& route, const RoutePage& page);

    static Section sectionOf(Route::Section section);
    // The title the sidebar gives the section.
    static QString titleOf(Route::Section section);

signals:
    void componentChanged();
    void routeChanged();

private:
    RoutePage m_page;
    Section m_section = Section::Dashboard;
    QString m_sectionTitle;
    QString m_subroute;
};
