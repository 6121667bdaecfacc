#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("engine/viewmodel/DashboardSharedViewModel.h")

class DashboardSharedViewModel;

// The scan page's two lines, following the shared view model's progress and
// current step ("Analyzing Cleanup 37%" over "Scanning Cleanup"). A change
// shows on the next tick of the decoration clock, in the frame the window
// draws for the page's spinning ring anyway, however often the scan reports.
class DashboardSearchPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DashboardSharedViewModel* sharedViewModel READ sharedViewModel WRITE setSharedViewModel NOTIFY
                   sharedViewModelChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString description READ description NOTIFY textsChanged)

public:
    explicit DashboardSearchPresenter(QObject* parent = nullptr);

    DashboardSharedViewModel* sharedViewModel() const { return m_shared; }
    void setSharedViewModel(DashboardSharedViewModel* shared);
    QString title() const;
    QString description() const;

signals:
    void sharedViewModelChanged();
    void textsChanged();

private:
    void announceOnNextTick();

    QPointer<DashboardSharedViewModel> m_shared;
    QList<QMetaObject::Connection> m_connections;
    // To the decoration clock, while a change waits to be announced.
    QMetaObject::Connection m_nextTick;
};
