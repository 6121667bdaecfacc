#pragma once

#include "screens/dashboard/DashboardFixHeaderViewModel.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("engine/viewmodel/DashboardSharedViewModel.h")

class DashboardSharedViewModel;

// The results page's header and footer over the shared view model: the
// header's shown title and subtitle and its progress bar, the footer's title
// and whether its button may be pressed. The area results between them are
// the result cards' own.
class DashboardFixPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DashboardSharedViewModel* sharedViewModel READ sharedViewModel WRITE setSharedViewModel NOTIFY
                   sharedViewModelChanged)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    // Empty when the header shows none.
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY changed)
    Q_PROPERTY(bool hasSubtitle READ hasSubtitle NOTIFY changed)
    Q_PROPERTY(bool showsProgressBar READ showsProgressBar NOTIFY changed)
    // The fix's progress within 0…1 for the bar.
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString footerTitle READ footerTitle NOTIFY changed)
    Q_PROPERTY(bool footerEnabled READ footerEnabled NOTIFY changed)

public:
    explicit DashboardFixPresenter(QObject* parent = nullptr);

    DashboardSharedViewModel* sharedViewModel() const { return m_shared; }
    void setSharedViewModel(DashboardSharedViewModel* shared);

    DashboardFixHeaderViewModel header() const;
    QString headerTitle() const { return header().shownTitle(); }
    QString headerSubtitle() const { return header().shownSubtitle().value_or(QString()); }
    bool hasSubtitle() const { return header().shownSubtitle().has_value(); }
    bool showsProgressBar() const { return header().showsProgressBar(); }
    double progress() const;
    QString footerTitle() const;
    bool footerEnabled() const;

signals:
    void sharedViewModelChanged();
    void changed();

private:
    QPointer<DashboardSharedViewModel> m_shared;
    QList<QMetaObject::Connection> m_connections;
};
