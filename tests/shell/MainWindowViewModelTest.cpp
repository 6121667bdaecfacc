/*
 * Checks that the feedback button's problem text follows the model's openUrl hook. The text
 * appears when the hook returns false, clears when it returns true, and appears again when the
 * hook later calls its not-opened callback.
 */
#include "shell/window/MainWindowViewModel.h"

#include <gtest/gtest.h>

namespace {

using namespace Routes;

TEST(MainWindowFeedback, AFormNoBrowserCouldOpenIsSaidByTheButton)
{
    Router router(Route::dashboard(Dashboard::home()));
    RoutePageTable pages;
    const QUrl form(QStringLiteral("https://forms.example.test/feedback?source=app"));
    MainWindowViewModel model(&router, &pages, form);
    std::vector<QUrl> handed;
    bool browserOpens = false;
    std::function<void()> lateVerdict;
    // The hook records each address, keeps the latest not-opened callback and returns whatever
    // browserOpens holds at the time of the call.
    model.openUrl = [&](const QUrl& url, const std::function<void()>& whenNotOpened) {
        handed.push_back(url);
        lateVerdict = whenNotOpened;
        return browserOpens;
    };
    model.openFeedback();
    EXPECT_EQ(model.feedbackProblem(), "No web browser could open the page.");
    browserOpens = true;
    model.openFeedback();
    // A successful open clears the problem left by the earlier failure.
    EXPECT_EQ(model.feedbackProblem(), "");
    EXPECT_EQ(handed, std::vector<QUrl>({form, form}));
    // The opener took the address, then found no browser for it.
    ASSERT_TRUE(lateVerdict);
    // Calling the callback kept from the successful open shows that a late verdict brings the
    // problem back even after the hook reported success.
    lateVerdict();
    EXPECT_EQ(model.feedbackProblem(), "No web browser could open the page.");
}

} // namespace
