/*
 * Checks that AssetCatalogue's image accessors and named lookups point at pictures present in the
 * Qt resources. It also checks that its colours resolve and that colour lookup is exact about
 * case. It then checks how DashboardComponentStatus ranks severities and picks the worst of a
 * list.
 */
#include "design/AssetCatalogue.h"
#include "design/DashboardComponentStatus.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The pictures must exist under the names the screens use, spaces and all.
TEST(AssetCatalogue, EveryNamedPictureIsInTheResources)
{
    const ImageResource* images[] = {
        &AssetCatalogue::failedAvatar(), &AssetCatalogue::loaderAvatar(), &AssetCatalogue::poweredByDuvivevav(),
        &AssetCatalogue::signIn(), &AssetCatalogue::signOutHover(), &AssetCatalogue::smallAvatarNotLoggedHover(),
        &AssetCatalogue::menuPopoverBackgroundDashboard(), &AssetCatalogue::menuPopoverDashboardLogo(),
        &AssetCatalogue::menuPopoverDashboardLogoCritical(), &AssetCatalogue::menuPopoverDashboardLogoWarning(),
        &AssetCatalogue::menuPopoverFooterLogo(),
    };
    for (const ImageResource* image : images) {
        // The resource URL's path is prefixed with ':' so that QFile looks it up in the compiled
        // Qt resources.
        const QString path = QLatin1Char(':') + image->url().path();
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
    // These pictures are reached by string through namedImage rather than through accessors.
    for (const char* name : {"check-box-checkmark", "popover_close", "feedback"}) {
        const QString path = QLatin1Char(':') + AssetCatalogue::namedImage(QString::fromLatin1(name)).path();
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
    EXPECT_EQ(AssetCatalogue::signOutHover().name, QStringLiteral("Sign Out Hover"));
}

TEST(AssetCatalogue, EveryNamedColourResolvesAndUnknownNamesDoNot)
{
    const ColorResource* colours[] = {
        &AssetCatalogue::loginBorder(), &AssetCatalogue::loginMainBackground(),
        &AssetCatalogue::expandingButtonBackground(), &AssetCatalogue::performanceButtonDark40(),
        &AssetCatalogue::performancePositiveGreen(), &AssetCatalogue::performanceSelectorBorder(),
        &AssetCatalogue::performanceText60(), &AssetCatalogue::performanceToggleBackground(),
    };
    for (const ColorResource* colour : colours)
        EXPECT_TRUE(colour->color().isValid()) << colour->name.toStdString();
    EXPECT_EQ(AssetCatalogue::performanceText60().name, QStringLiteral("performance_text_60"));
    // The lookup is case-sensitive: a differently cased name yields an invalid colour.
    EXPECT_FALSE(AssetCatalogue::namedColor(QStringLiteral("Performance_Text_60")).isValid());
}

TEST(DashboardComponentStatus, SeverityRanksTheWorst)
{
    using S = DashboardComponentStatus;
    EXPECT_EQ(S::severity(S::Critical), 3);
    EXPECT_EQ(S::severity(S::Warning), 2);
    EXPECT_EQ(S::severity(S::Good), 1);
    EXPECT_EQ(S::severity(S::NotAvailable), 0);
    EXPECT_EQ(S::worst({S::Good, S::Warning, S::NotAvailable}), S::Warning);
    EXPECT_EQ(S::worst({S::Good, S::Critical, S::Warning}), S::Critical);
    // An empty list has no worst, so it falls back to NotAvailable, the lowest rank.
    EXPECT_EQ(S::worst({}), S::NotAvailable);
    // The set would shrink if two enumerators shared a value.
    const QSet<S::Value> all{S::Critical, S::Warning, S::Good, S::NotAvailable};
    EXPECT_EQ(all.size(), 4);
}

} // namespace
