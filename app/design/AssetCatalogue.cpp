/*
 * Resolves the application's named colours and pictures. Colours live in one hash built on first
 * use, and a name missing from it gives a default-constructed, invalid QColor. Pictures are not
 * looked up at all: any name becomes a URL to an SVG of that name in the resource folder, whether
 * or not the file exists. The named accessors are generated by two macros. Each returns a
 * reference to a function-local static resource that holds only the name and resolves it on every
 * call.
 */
#include "design/AssetCatalogue.h"

#include "design/DSColor.h"

#include <QHash>

namespace {

const QHash<QString, QColor>& colourSets()
{
    // Built once, on the first lookup. Keys must match the names the accessors below pass exactly,
    // spaces and case included.
    static const QHash<QString, QColor> colours = {
        {QStringLiteral("Login Border"), DSColor::themed("#3FE0D0", 0.35)},
        {QStringLiteral("Login Main Background"), DSColor::fromHex("#0B1A1C")},
        {QStringLiteral("expanding_button_background"), DSColor::themed("#0E3A3A", 0.85)},
        {QStringLiteral("performance_button_dark_40"), DSColor::themed("#000A08", 0.4)},
        {QStringLiteral("performance_positive_green"), DSColor::fromHex("#00FFBB")},
        {QStringLiteral("performance_selector_border"), DSColor::themed("#5BDDE2", 0.45)},
        {QStringLiteral("performance_text_60"), DSColor::themed("#FFFFFF", 0.6)},
        {QStringLiteral("performance_toggle_background"), DSColor::fromHex("#12302E")},
    };
    return colours;
}

} // namespace

QColor ColorResource::color() const
{
    // Resolved on each call rather than stored, so the result always comes from the catalogue's
    // table.
    return AssetCatalogue::namedColor(name);
}

QUrl ImageResource::url() const
{
    return AssetCatalogue::namedImage(name);
}

AssetCatalogue::AssetCatalogue(QObject* parent)
    : QObject(parent)
{
}

QString AssetCatalogue::resourceFolder()
{
    // Static, so the string is built only once.
    static const QString folder = QStringLiteral("qrc:/qt/qml/Vuruvizid/Design/assets/");
    return folder;
}

QColor AssetCatalogue::namedColor(const QString& name)
{
    return colourSets().value(name);
}

QUrl AssetCatalogue::namedImage(const QString& name)
{
    // Plain concatenation: "Sign In" yields the folder followed by "Sign In.svg". Nothing checks
    // that the file exists.
    return QUrl(resourceFolder() + name + QStringLiteral(".svg"));
}

// Defines one accessor that returns a static ColorResource. The resource stores the name, not the
// colour, so color() looks it up again each time.
#define VURUVIZID_COLOR_RESOURCE(function, assetName)                                                         \
    const ColorResource& AssetCatalogue::function()                                                           \
    {                                                                                                          \
        static const ColorResource resource{QStringLiteral(assetName)};                                       \
        return resource;                                                                                       \
    }

// The same pattern for pictures: the accessor keeps the name, and url() builds the path on demand.
#define VURUVIZID_IMAGE_RESOURCE(function, assetName)                                                         \
    const ImageResource& AssetCatalogue::function()                                                           \
    {                                                                                                          \
        static const ImageResource resource{QStringLiteral(assetName)};                                       \
        return resource;                                                                                       \
    }

// Each asset name here must equal a key in colourSets(), or color() returns an invalid colour.
VURUVIZID_COLOR_RESOURCE(loginBorder, "Login Border")
VURUVIZID_COLOR_RESOURCE(loginMainBackground, "Login Main Background")
VURUVIZID_COLOR_RESOURCE(expandingButtonBackground, "expanding_button_background")
VURUVIZID_COLOR_RESOURCE(performanceButtonDark40, "performance_button_dark_40")
VURUVIZID_COLOR_RESOURCE(performancePositiveGreen, "performance_positive_green")
VURUVIZID_COLOR_RESOURCE(performanceSelectorBorder, "performance_selector_border")
VURUVIZID_COLOR_RESOURCE(performanceText60, "performance_text_60")
VURUVIZID_COLOR_RESOURCE(performanceToggleBackground, "performance_toggle_background")

VURUVIZID_IMAGE_RESOURCE(failedAvatar, "Failed Avatar")
VURUVIZID_IMAGE_RESOURCE(loaderAvatar, "Loader Avatar")
VURUVIZID_IMAGE_RESOURCE(poweredByDuvivevav, "Powered By Duvivevav")
VURUVIZID_IMAGE_RESOURCE(signIn, "Sign In")
VURUVIZID_IMAGE_RESOURCE(signOutHover, "Sign Out Hover")
VURUVIZID_IMAGE_RESOURCE(smallAvatarNotLoggedHover, "Small Avatar Not Logged Hover")
VURUVIZID_IMAGE_RESOURCE(menuPopoverBackgroundDashboard, "menu_popover_background_dashboard")
VURUVIZID_IMAGE_RESOURCE(menuPopoverDashboardLogo, "menu_popover_dashboard_logo")
VURUVIZID_IMAGE_RESOURCE(menuPopoverDashboardLogoCritical, "menu_popover_dashboard_logo_critical")
VURUVIZID_IMAGE_RESOURCE(menuPopoverDashboardLogoWarning, "menu_popover_dashboard_logo_warning")
VURUVIZID_IMAGE_RESOURCE(menuPopoverFooterLogo, "menu_popover_footer_logo")

#undef VURUVIZID_COLOR_RESOURCE
#undef VURUVIZID_IMAGE_RESOURCE
