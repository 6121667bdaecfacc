#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The dashboard home's fixed texts as the pages show them on Linux.
class DashboardTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // "Ready to take a closer look at your computer?"
    Q_PROPERTY(QString homeTitle READ homeTitle CONSTANT)
    // "Check My Computer"
    Q_PROPERTY(QString homeButtonTitle READ homeButtonTitle CONSTANT)
    Q_PROPERTY(QString accessAlertTitle READ accessAlertTitle CONSTANT)
    Q_PROPERTY(QString accessAlertMessage READ accessAlertMessage CONSTANT)
    Q_PROPERTY(QString waitingForAccessTitle READ waitingForAccessTitle CONSTANT)

public:
    using QObject::QObject;

    static QString homeTitle();
    static QString homeButtonTitle();
    static QString accessAlertTitle();
    static QString accessAlertMessage();
    static QString waitingForAccessTitle();
};
