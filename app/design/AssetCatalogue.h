#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A named colour of the asset catalogue.
struct ColorResource {
    QString name;
    QColor color() const;
};

// A named image of the asset catalogue.
struct ImageResource {
    QString name;
    QUrl url() const;
};

// The application's own colours and pictures, looked up by their names exactly
// as written (spaces, capitals and underscores included). Pictures are SVG files
// named after the asset in the design module's resources.
class AssetCatalogue : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Assets)
    QML_SINGLETON

public:
    explicit AssetCatalogue(QObject* parent = nullptr);

    // Where every picture of the catalogue lives; the same for every constant.
    static QString resourceFolder();
    // An invalid colour when the catalogue has no colour of that name.
    static QColor namedColor(const QString& name);
    static QUrl namedImage(const QString& name);

    static const ColorResource& loginBorder();
    static const ColorResource& loginMainBackground();
    static const ColorResource& expandingButtonBackground();
    static const ColorResource& performanceButtonDark40();
    static const ColorResource& performancePositiveGreen();
    static const ColorResource& performanceSelectorBorder();
    static const ColorResource& performanceText60();
    static const ColorResource& performanceToggleBackground();

    static const ImageResource& failedAvatar();
    static const ImageResource& loaderAvatar();
    static const ImageResource& poweredByDuvivevav();
    static const ImageResource& signIn();
    static const ImageResource& signOutHover();
    static const ImageResource& smallAvatarNotLoggedHover();
    static const ImageResource& menuPopoverBackgroundDashboard();
    static const ImageResource& menuPopoverDashboardLogo();
    static const ImageResource& menuPopoverDashboardLogoCritical();
    static const ImageResource& menuPopoverDashboardLogoWarning();
    static const ImageResource& menuPopoverFooterLogo();

    Q_INVOKABLE QColor color(const QString& name) const { return namedColor(name); }
    Q_INVOKABLE QUrl image(const QString& name) const { return namedImage(name); }
};
