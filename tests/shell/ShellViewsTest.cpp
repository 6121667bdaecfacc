/*
 * Tests that drive the real application through ShellHarness and check what its window makes,
 * shows and lets a person reach. They cover start-up, the "coming soon" fallback for routes
 * without a page, content still being made, section pages that follow their subroutes, the
 * sidebar's layout and hover, the terms gate's keyboard and screen-reader handling, and the leave
 * guard's confirm alert. The small helpers read properties of items the harness finds by
 * objectName. Tests that must catch something half-made hold the QML engine's incubation with
 * HeldIncubation, step it while polling for a named item, and release it only after checking that
 * item.
 */
#include "design/DSColor.h"
#include "design/FocusKeeper.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/navigation/NavigationPreferences.h"
#include "shell/pages/RoutePageTable.h"
#include "shell/pages/RoutedPage.h"
#include "shell/sidebar/SidebarViewModel.h"

#include "support/HeldIncubation.h"
#include "support/window/ShellHarness.h"

#include <QAccessible>
#include <QQuickItem>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace Routes;

// A null item, or one without a "text" property, yields an empty string, because QObject::property
// gives an invalid QVariant there.
QString textOf(const QQuickItem* item)
{
    return item ? item->property("text").toString() : QString();
}

// Every text the window shows, for checks that a text never appears.
void collectTexts(QQuickItem* root, QStringList& texts)
{
    // QQuickItem::isVisible is the effective visibility, so a hidden subtree adds no texts even
    // though the recursion still walks it.
    if (root->isVisible() && root->metaObject()->indexOfProperty("text") >= 0)
        texts.append(root->property("text").toString());
    for (QQuickItem* child : root->childItems())
        collectTexts(child, texts);
}

// A Loader's "item" is what it has made; it stays null until something is loaded, and a null
// loader gives null too.
QObject* loadedItem(const QQuickItem* loader)
{
    return loader ? loader->property("item").value<QObject*>() : nullptr;
}

TEST(ShellStartUp, MakesOnlyWhatTheFirstFrameShows)
{
    ShellHarness shell;
    ASSERT_TRUE(shell.show());
    // The first route has no page of its own, so the coming-soon page shows, titled with its
    // section's title, "Home".
    QQuickItem* page = shell.waitForItem(QStringLiteral("comingSoonTitle"));
    ASSERT_TRUE(page);
    EXPECT_EQ(textOf(page), QStringLiteral("Home"));

    // Neither the confirm alert nor the terms gate is loaded, and no popover window exists, until
    // something asks for them.
    EXPECT_EQ(loadedItem(shell.item(QStringLiteral("confirmAlertLoader"))), nullptr);
    EXPECT_EQ(loadedItem(shell.item(QStringLiteral("termsGateLoader"))), nullptr) << "the terms were accepted";
    EXPECT_EQ(shell.application->popoverWindow(), nullptr);
    EXPECT_TRUE(shell.application->qmlWarnings().isEmpty()) << qPrintable(shell.application->qmlWarnings().join('\n'));
}

TEST(ShellPages, RouteWithoutAPageShowsComingSoonNeverTheRoute)
{
    ShellHarness shell;
    ASSERT_TRUE(shell.show());
    QQuickItem* loader = shell.item(QStringLiteral("pageLoader"));
    // The first page is kept so the end of the test can check that moving between routes never
    // reloaded it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return loadedItem(loader) != nullptr; }));
    QObject* firstPage = loadedItem(loader);

    // Routes whose section registered its own page are left out; each remaining route must fall
    // back to coming soon.
    for (const Route& route : RoutePageTable::allRoutes()) {
        if (shell.application->routePages().hasOwnPage(route))
            continue;  // a section that came brought its page
        shell.application->router().go(route);
        testsupport::processEventsFor(std::chrono::milliseconds(5));
        // Only the section's title shows, so a dashboard subroute such as scan shows the
        // dashboard's title and nothing of "scan".
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return textOf(shell.item(QStringLiteral("comingSoonTitle"))) == RoutedPage::titleOf(route.section()); }))
            << qPrintable(route.description());
        QStringList texts;
        collectTexts(shell.window()->contentItem(), texts);
        for (const QString& text : texts) {
            // Subroute descriptions carry brackets, as in "detail(quarantine)", so a "(" anywhere
            // in the window would also mean a route leaked into a text.
            EXPECT_FALSE(text.contains(route.subrouteDescription())) << qPrintable(text);
            EXPECT_FALSE(text.contains(QLatin1Char('('))) << qPrintable(text);
        }
        EXPECT_EQ(textOf(shell.item(QStringLiteral("comingSoonLine"))), QStringLiteral("Coming soon"));
    }
    // The same loaded object shows that a change of route alone never makes the loader load its
    // component again.
    EXPECT_EQ(loadedItem(loader), firstPage) << "one page component is loaded once, whatever its routes";
    EXPECT_TRUE(shell.application->qmlWarnings().isEmpty()) << qPrintable(shell.application->qmlWarnings().join('\n'));
}

// What is made asynchronously (the window's content once the terms are
// agreed, each page) is in the window before it is whole, its layout not yet
// done (on a loaded machine for seconds): every card at the same place, so
// one click would reach several of them. Until it is whole it takes no input.
TEST(ShellPages, WhatIsBeingMadeTakesNoInputUntilItIsWhole)
{
    // A case names the loader to watch, the action that starts it loading, and the objectName of a
    // control that appears inside what it makes.
    struct Case {
        const char* name;
        ShellHarness::Terms terms;
        const char* loader;
        std::function<void(ShellHarness&)> start;
        const char* control;
    };
    const std::vector<Case> cases = {
        {"the window's content, once the terms are agreed", ShellHarness::Terms::NotYetAccepted,
         "mainContentLoader",
         [](ShellHarness& shell) {
             // All three boxes must be ticked before accept takes effect; accepting then has the
             // main content loader make the window's content.
             TermsGateModel* terms = shell.application->terms();
             for (int index = 0; index < 3; ++index)
                 terms->setChecked(index, true);
             terms->accept();
         },
         "sidebarItem1"},
        {"a page the route opens", ShellHarness::Terms::Accepted, "pageLoader",
         [](ShellHarness& shell) { shell.application->router().go(Route::cleanup(Cleanup::Route::home())); },
         "cleanupCallToAction"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case builds its own harness, so the terms setting of one case never carries into
        // the other.
        ShellHarness shell(test.terms);
        ASSERT_TRUE(shell.show());
        QQuickItem* loader = shell.item(QString::fromLatin1(test.loader));
        ASSERT_TRUE(loader);
        // The first load must be over first, so that the loading seen after the start action
        // belongs to that action.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !FocusKeeper::isLoading(loader); }));
        // Incubation is held before the start action so that what it makes can be caught half-way.
        testsupport::HeldIncubation held(*qmlEngine(shell.window()));

        test.start(shell);
        ASSERT_TRUE(testsupport::waitUntil([&] { return FocusKeeper::isLoading(loader); }));
        QQuickItem* control = nullptr;
        // The poll ends either when the control exists or when loading ends; the asserts below
        // tell which of the two happened.
        testsupport::waitUntil([&] {
            held.step();
            control = shell.item(QString::fromLatin1(test.control));
            return control || !FocusKeeper::isLoading(loader);
        });
        ASSERT_NE(control, nullptr) << "it was whole before its control could be seen half-made";
        ASSERT_TRUE(FocusKeeper::isLoading(loader));
        // The control exists while its loader is still loading, which is the half-made state that
        // must refuse input.
        EXPECT_FALSE(control->isEnabled()) << "what is being made takes input";

        // After release the making completes, and the same control must then become enabled.
        held.release();
        EXPECT_TRUE(testsupport::waitUntil([&] { return control->isEnabled(); })) << "once whole it takes input";
    }
}

// A page of the Security section that shows its subroute, beside `parts`
// items bound to it (enough that making the page takes many steps).
QString writeSubroutePage(ShellHarness& shell, int parts = 0)
{
    // Each of the `parts` items binds its width to shownSubroute, which is bound to page.subroute;
    // 500 parts means 500 bindings to evaluate while the page is made.
    QString text = QStringLiteral(R"(
import QtQuick
import Vuruvizid.Shell
Item {
    id: root
    objectName: "securityTestPage"
    required property RoutedPage page
    property string shownSubroute: page.subroute
)");
    for (int part = 0; part < parts; ++part)
        text += QStringLiteral("    Item { width: root.shownSubroute.length }\n");
    // The closing brace is added after the parts, and the file lands in the harness's temporary
    // home; its path is returned.
    return shell.home.writeFile(QStringLiteral("SecurityPage.qml"), (text + QStringLiteral("}\n")).toUtf8());
}

// The harness's wait for a named item, on a page a loaded machine makes
// slowly: the loader puts the page into the window before its bindings have
// values, so a test that read it then saw no subroute.
TEST(ShellHarnessWait, AnItemIsFoundOnceThePageMakingItIsWhole)
{
    ShellHarness shell;
    QObject securityViewModel;
    shell.application->routePages().registerSection(Route::Section::security,
                                                    {QUrl::fromLocalFile(writeSubroutePage(shell, 500)), &securityViewModel});
    ASSERT_TRUE(shell.show());
    QQuickItem* loader = shell.item(QStringLiteral("pageLoader"));
    ASSERT_TRUE(loader);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !FocusKeeper::isLoading(loader); }));
    // Holding starts only after the first page has finished loading, so only the security page's
    // making is held.
    testsupport::HeldIncubation held(*qmlEngine(shell.window()));

    shell.application->router().go(Route::security(Security::Route::home()));
    QQuickItem* halfMade = nullptr;
    // Incubation is stepped on each poll until the page item exists, so the test sees it while the
    // loader is still loading.
    testsupport::waitUntil([&] {
        held.step();
        halfMade = shell.item(QStringLiteral("securityTestPage"));
        return halfMade || !FocusKeeper::isLoading(loader);
    });
    ASSERT_NE(halfMade, nullptr) << "the page was whole before it could be seen half-made";
    ASSERT_TRUE(FocusKeeper::isLoading(loader));

    // The release comes 300 ms later, while waitForItem is already waiting, so that wait must
    // carry on through the half-made state.
    QTimer::singleShot(300, [&] { held.release(); });
    QQuickItem* page = shell.waitForItem(QStringLiteral("securityTestPage"));
    ASSERT_TRUE(page);
    EXPECT_FALSE(FocusKeeper::isLoading(loader));
    // Found whole, the page's binding has its value: the home subroute reads "home", not an empty
    // string.
    EXPECT_EQ(page->property("shownSubroute").toString(), QStringLiteral("home"));
}

TEST(ShellPages, SectionThatRegisteredItsPageGetsItForEachOfItsRoutes)
{
    ShellHarness shell;
    QObject securityViewModel;
    shell.application->routePages().registerSection(Route::Section::security,
                                                    {QUrl::fromLocalFile(writeSubroutePage(shell)), &securityViewModel});
    ASSERT_TRUE(shell.show());

    shell.application->router().go(Route::security(Security::Route::home()));
    QQuickItem* page = shell.waitForItem(QStringLiteral("securityTestPage"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->property("shownSubroute").toString(), QStringLiteral("home"));
    // The page's RoutedPage carries the view model registered for the section, compared by
    // address.
    auto* routed = page->property("page").value<RoutedPage*>();
    ASSERT_TRUE(routed);
    EXPECT_EQ(routed->viewModel(), &securityViewModel);

    // Moving within the section only changes the subroute; the same page item must take up
    // "detail(quarantine)".
    shell.application->router().go(Route::security(Security::Route::detailOf(Security::Detail::quarantine)));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return page->property("shownSubroute").toString() == QStringLiteral("detail(quarantine)"); }));
    EXPECT_EQ(shell.item(QStringLiteral("securityTestPage")), page) << "the same page follows its subroutes";

    // A section without a page of its own (the harness has no dashboard) shows "coming soon".
    shell.application->router().go(Route::dashboard(Routes::Dashboard::scan()));
    ASSERT_TRUE(shell.waitForItem(QStringLiteral("comingSoonTitle")));
    EXPECT_TRUE(shell.application->qmlWarnings().isEmpty()) << qPrintable(shell.application->qmlWarnings().join('\n'));
}

TEST(ShellSidebar, ButtonsSitAtThePanelsCentre)
{
    ShellHarness shell;
    ASSERT_TRUE(shell.show());
    QQuickItem* panel = shell.item(QStringLiteral("sidebarPanel"));
    QQuickItem* buttons = shell.item(QStringLiteral("sidebarButtons"));
    ASSERT_TRUE(panel && buttons);
    // Both centres are mapped to scene coordinates and must agree within half a point on each
    // axis.
    const QPointF panelCentre = panel->mapToScene(QPointF(panel->width() / 2, panel->height() / 2));
    const QPointF buttonsCentre = buttons->mapToScene(QPointF(buttons->width() / 2, buttons->height() / 2));
    EXPECT_NEAR(buttonsCentre.y(), panelCentre.y(), 0.5);
    EXPECT_NEAR(buttonsCentre.x(), panelCentre.x(), 0.5);
    // The panel itself: 106 x 556, at the right of its 125-point column, moved up by 28.
    EXPECT_EQ(panel->mapToScene(QPointF(0, 0)), QPointF(125 - 106 + 2, (762 - 556) / 2 - 28));
}

TEST(ShellSidebar, HoverSwapsTheIconWithAnAnimationAndShowsThePlateShadow)
{
    ShellHarness shell;
    ASSERT_TRUE(shell.show());
    QQuickItem* cleanup = shell.item(QStringLiteral("sidebarItem1"));
    ASSERT_TRUE(cleanup);
    QQuickItem* activeIcon = ShellHarness::find(cleanup, QStringLiteral("sidebarActiveIcon"));
    QQuickItem* shadow = ShellHarness::find(cleanup, QStringLiteral("sidebarPlateShadow"));
    ASSERT_TRUE(activeIcon && shadow);
    // At rest the active icon is fully transparent and the plate shadow has no glow.
    EXPECT_EQ(activeIcon->opacity(), 0);
    EXPECT_EQ(shadow->property("glowRadius").toDouble(), 0);

    QTest::mouseMove(shell.window(), cleanup->mapToScene(QPointF(45, 50)).toPoint());
    ASSERT_TRUE(testsupport::waitUntil([&] { return cleanup->property("isHovered").toBool(); }));
    // This is read as soon as the hover registers, before the opacity animation can have reached
    // 1.
    EXPECT_LT(activeIcon->opacity(), 1) << "the swap animates rather than jumps";
    ASSERT_TRUE(testsupport::waitUntil([&] { return activeIcon->opacity() == 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shadow->property("glowRadius").toDouble() == 10; }));
    // The shadow's alpha is 0.33 × 0.26 ≈ 0.086, as a float, so the colour must compare equal
    // exactly.
    EXPECT_EQ(shadow->property("color").value<QColor>(), QColor::fromRgbF(0, 0, 0, float(0.33 * 0.26)));
}

TEST(ShellTermsGate, ReturnPressesTheRightButtonOfThePageOnScreen)
{
    ShellHarness shell(ShellHarness::Terms::NotYetAccepted);
    ASSERT_TRUE(shell.show());
    QQuickItem* gate = shell.waitForItem(QStringLiteral("termsGate"));
    ASSERT_TRUE(gate);
    TermsGateModel* terms = shell.application->terms();
    shell.window()->requestActivate();
    gate->forceActiveFocus();

    QTest::keyClick(shell.window(), Qt::Key_Return);
    // With no box ticked, Return reaches a disabled Agree, so the gate stays presented.
    EXPECT_TRUE(terms->isPresented()) << "Agree is disabled until every box is checked";

    QQuickItem* left = shell.item(QStringLiteral("termsLeftButton"));
    ASSERT_TRUE(left);
    // The left button here declines; in Declined mode it turns into "Close" and the documents list
    // hides.
    QTest::mouseClick(shell.window(), Qt::LeftButton, {}, left->mapToScene(QPointF(70, 25)).toPoint());
    ASSERT_TRUE(testsupport::waitUntil([&] { return terms->mode() == TermsGateModel::Mode::Declined; }));
    EXPECT_EQ(left->property("title").toString(), QStringLiteral("Close"));
    EXPECT_FALSE(shell.item(QStringLiteral("termsDocuments"))->isVisible());

    // In Declined mode the right button leads back to Review, so Return must press it there too.
    QTest::keyClick(shell.window(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return terms->mode() == TermsGateModel::Mode::Review; }));
    for (int index = 0; index < 3; ++index) {
        QQuickItem* box = shell.item(QStringLiteral("termsCheckbox") + QString::number(index));
        ASSERT_TRUE(box);
        // Each box is clicked 7 points in from its top-left corner, inside its indicator.
        QTest::mouseClick(shell.window(), Qt::LeftButton, {}, box->mapToScene(QPointF(7, 7)).toPoint());
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return terms->canAgree(); }));
    // With every box ticked, Return presses Agree, the gate closes and its item leaves the window.
    QTest::keyClick(shell.window(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !terms->isPresented(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell.item(QStringLiteral("termsGate")) == nullptr; }));
    EXPECT_TRUE(shell.application->qmlWarnings().isEmpty()) << qPrintable(shell.application->qmlWarnings().join('\n'));
}

// The names a screen reader finds in the window, drawn or not.
QStringList accessibleNames(QQuickWindow* window)
{
    QStringList names;
    // The depth cap of 80 stops the walk on a very deep or looping accessibility tree; only
    // non-empty names are kept.
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
        if (!node || depth > 80)
            return;
        if (!node->text(QAccessible::Name).isEmpty())
            names.append(node->text(QAccessible::Name));
        for (int index = 0; index < node->childCount(); ++index)
            walk(node->child(index), depth + 1);
    };
    // The walk starts at the window's own accessible interface, so items that are not drawn still
    // count.
    walk(QAccessible::queryAccessibleInterface(window), 0);
    return names;
}

// Until the terms are agreed to, the sheet is all a person can reach: Tab
// walks its own controls round and round, no key reaches a page behind it,
// and a screen reader finds none of the page's controls. Ticking the three
// boxes and pressing Agree from the keyboard brings the page.
TEST(ShellTermsGate, HoldsTheKeyboardAndTheScreenReaderUntilAgreed)
{
    ShellHarness shell(ShellHarness::Terms::NotYetAccepted);
    ASSERT_TRUE(shell.show());
    QQuickItem* gate = shell.waitForItem(QStringLiteral("termsGate"));
    ASSERT_TRUE(gate);
    QQuickWindow* window = shell.window();
    window->requestActivate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->isActive(); }));
    testsupport::processEventsFor(std::chrono::milliseconds(200));

    QSet<QQuickItem*> stops;
    // Sixteen Tabs is more than twice the seven stops, so focus wraps round at least once and must
    // never leave the sheet.
    for (int step = 0; step < 16; ++step) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        ASSERT_TRUE(focused);
        ASSERT_TRUE(gate->isAncestorOf(focused)) << "Tab left the sheet for " << focused->metaObject()->className()
                                                 << " " << qPrintable(focused->objectName());
        stops.insert(focused);
    }
    // Three boxes, three links, Decline; Agree only once it can act.
    EXPECT_EQ(stops.size(), 7);

    // Page names such as Home, Cleanup and Feedback must be absent while the sheet's Agree is
    // present.
    const QStringList names = accessibleNames(window);
    for (const QString& behind : {QStringLiteral("Home"), QStringLiteral("Cleanup"), QStringLiteral("Feedback")})
        EXPECT_FALSE(names.contains(behind)) << "a screen reader finds " << behind.toStdString() << " behind the sheet";
    EXPECT_TRUE(names.contains(QStringLiteral("Agree")));
    QQuickItem* agree = shell.item(QStringLiteral("termsRightButton"));
    ASSERT_TRUE(agree);
    // Before a box is ticked, Agree is not focusable, which is why the Tab chain above counts
    // seven stops, not eight.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(agree)->state().focusable)
        << "Agree offers itself before a box is ticked";

    // Space on each box, found by Tab, then Agree, next in the chain.
    TermsGateModel* terms = shell.application->terms();
    for (int index = 0; index < 3; ++index) {
        QQuickItem* box = shell.item(QStringLiteral("termsCheckbox") + QString::number(index));
        ASSERT_TRUE(box);
        // At most sixteen Tabs are spent to reach each box; if it is never reached, the ASSERT_EQ
        // below stops the test.
        for (int step = 0; step < 16 && window->activeFocusItem() != box; ++step)
            QTest::keyClick(window, Qt::Key_Tab);
        ASSERT_EQ(window->activeFocusItem(), box);
        QTest::keyClick(window, Qt::Key_Space);
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return terms->canAgree(); }));
    // Ticking the three boxes makes Agree focusable, so Tab can now reach it.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(agree)->state().focusable);
    for (int step = 0; step < 16 && window->activeFocusItem() != agree; ++step)
        QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(window->activeFocusItem(), agree);
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !terms->isPresented(); }));
    // Agreeing by keyboard brings the window's content, with its first sidebar button.
    EXPECT_NE(shell.waitForItem(QStringLiteral("sidebarItem0")), nullptr) << "the page comes once agreed";
}

TEST(ShellConfirmAlert, ShowsTheGuardsMessageInTheCriticalColourAndLeaves)
{
    ShellHarness shell;
    ASSERT_TRUE(shell.show());
    // The guard at index 0 asks for confirmation on any move, whatever the two routes.
    shell.application->navigationPreferences().publishLeaveGuard(
        0, LeaveGuardPreference{LeaveGuardBox::make([](const Route&, const Route&) {
            return LeaveDecision::confirm(QStringLiteral("Stop the scan?"));
        })});
    // Selecting sidebar index 2 asks to go to the performance home route, which the guard holds
    // back behind the alert.
    shell.application->sidebar()->selectIndex(2);
    QQuickItem* message = shell.waitForItem(QStringLiteral("alertMessage"));
    ASSERT_TRUE(message);
    EXPECT_EQ(textOf(message), QStringLiteral("Stop the scan?"));
    // The message colour is the critical text colour of the dark scheme, the scheme the harness's
    // window is drawn in.
    EXPECT_EQ(message->property("color").value<QColor>(), DSColor::color(DSColor::Text::Critical, DSColor::ColorScheme::Dark));
    EXPECT_EQ(textOf(shell.item(QStringLiteral("alertTitle"))), QStringLiteral("Confirm"));

    QQuickItem* leave = shell.item(QStringLiteral("alertPrimaryButton"));
    ASSERT_TRUE(leave);
    // Laid out (the column places "Stay" below "Leave" on the next polish).
    QQuickItem* stay = shell.item(QStringLiteral("alertSecondaryButton"));
    ASSERT_TRUE(stay);
    // Until the column has placed "Stay" below "Leave", the two may overlap and a click could land
    // on the wrong button.
    ASSERT_TRUE(testsupport::waitUntil([&] { return stay->y() > leave->y(); }));
    QTest::mouseClick(shell.window(), Qt::LeftButton, {}, leave->mapToScene(QPointF(20, 14)).toPoint());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // Pressing "Leave" lets the held-back move go through, to the performance home route.
        return shell.application->router().currentRoute() == Route::performance(Performance::Route::home());
    }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell.item(QStringLiteral("alertMessage")) == nullptr; }));
    EXPECT_TRUE(shell.application->qmlWarnings().isEmpty()) << qPrintable(shell.application->qmlWarnings().join('\n'));
}

// The leave guard's question, asked after a click on a sidebar button, with
// the keyboard's focus earlier on another: Escape, its "Stay", gives the
// focus back to the button clicked, and the page stays.
TEST(ShellConfirmAlert, EscapeGivesTheFocusBackToTheSidebarButtonClicked)
{
    ShellHarness shell;
    ASSERT_TRUE(shell.show());
    shell.window()->requestActivate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell.window()->isActive(); }));
    shell.application->navigationPreferences().publishLeaveGuard(
        0, LeaveGuardPreference{LeaveGuardBox::make([](const Route&, const Route&) {
            return LeaveDecision::confirm(QStringLiteral("Stop the scan?"));
        })});
    // The route is kept to show afterwards that Escape left the page where it was.
    const Route before = shell.application->router().currentRoute();
    // Focus is put on another sidebar button first, so that focus returning to the clicked button
    // cannot be mistaken for it staying put.
    shell.waitForItem(QStringLiteral("sidebarItem0"))->forceActiveFocus(Qt::TabFocusReason);
    QQuickItem* clicked = shell.waitForItem(QStringLiteral("sidebarItem2"));
    ASSERT_TRUE(clicked);
    shell.click(clicked);
    // The alert gives its primary button the focus when it opens, which is how the test knows the
    // question is up.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QQuickItem* focused = shell.window()->activeFocusItem();
        return focused && focused->objectName() == QLatin1String("alertPrimaryButton");
    })) << "the question did not open";

    // Escape answers the question with "Stay".
    QTest::keyClick(shell.window(), Qt::Key_Escape);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell.item(QStringLiteral("alertMessage")) == nullptr; }));
    // Focus first has to land on some control; the 300 ms after let any later focus moves settle
    // before the button is compared.
    EXPECT_TRUE(testsupport::waitUntil([&] { return FocusKeeper::isControl(shell.window()->activeFocusItem()); }))
        << "the focus is on no control";
    testsupport::processEventsFor(std::chrono::milliseconds(300));
    QQuickItem* focused = shell.window()->activeFocusItem();
    EXPECT_EQ(focused, clicked) << "the focus is on " << qPrintable(focused ? focused->objectName() : QStringLiteral("nothing"));
    // Staying leaves the route unchanged.
    EXPECT_EQ(shell.application->router().currentRoute(), before);
    EXPECT_TRUE(shell.application->qmlWarnings().isEmpty()) << qPrintable(shell.application->qmlWarnings().join('\n'));
}

} // namespace
