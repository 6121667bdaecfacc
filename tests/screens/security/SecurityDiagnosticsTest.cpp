// The library diagnostics screen: its fields, the exact report bytes, the
// clipboard, and reads that never run on the main thread.
#include "SecurityDiagnosticsReport.h"
#include "SecurityDiagnosticsViewModel.h"
#include "support/QtTestLoop.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QThread>

using testsupport::waitUntil;

namespace {

// Keys are written out of order here, but QVariantMap orders them by name, which is the order the
// expected report follows. Each value covers one formatting case: booleans, a zero size, an empty
// list, a size given as text, a two-entry list and a UTC timestamp.
QVariantMap sample()
{
    // The entries ending in _exists are all true, which is what lets the screen test below expect
    // allLibrariesExist to be true.
    return {
        {QStringLiteral("quarantine_initialized"), false},
        {QStringLiteral("quarantine_dir_writable"), true},
        {QStringLiteral("quarantine_dir"), QStringLiteral("/q")},
        {QStringLiteral("is_initialized"), true},
        {QStringLiteral("libkwscan_exists"), true},
        {QStringLiteral("libkwscan_size"), qint64(0)},
        {QStringLiteral("libkwscan_path"), QStringLiteral("/sdk/libkwscan.dylib")},
        {QStringLiteral("libkwscan_quarantined"), true},
        {QStringLiteral("libkwscan_xattrs"), QStringList{}},
        {QStringLiteral("libkwquar_exists"), true},
        {QStringLiteral("libkwquar_size"), QStringLiteral("12")}, // not an integer: ignored
        {QStringLiteral("libkwupdatesdk_exists"), true},
        {QStringLiteral("libkwupdatesdk_modification_date"), QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9), Qt::UTC)},
        {QStringLiteral("kw_sdk_dir_contents"), QStringList{QStringLiteral("a.dylib"), QStringLiteral("b.dylib")}},
    };
}

} // namespace

// Whole strings are compared, so any change to a header, a blank line, a key's order or the
// instructions wording fails here.
TEST(SecurityDiagnosticsReportText, ExactBytes)
{
    // Each line is the key, a colon and the value. Lists print in brackets with quoted entries,
    // and the timestamp prints with seconds and a +0000 offset. The text size "12" still appears
    // in the raw report, though the screen's size field ignores it.
    const QString expected = QStringLiteral(
        "=== MALWARE SCANNER LIBRARY DIAGNOSTICS ===\n\n"
        "is_initialized: true\n"
        "kw_sdk_dir_contents: [\"a.dylib\", \"b.dylib\"]\n"
        "libkwquar_exists: true\n"
        "libkwquar_size: 12\n"
        "libkwscan_exists: true\n"
        "libkwscan_path: /sdk/libkwscan.dylib\n"
        "libkwscan_quarantined: true\n"
        "libkwscan_size: 0\n"
        "libkwscan_xattrs: []\n"
        "libkwupdatesdk_exists: true\n"
        "libkwupdatesdk_modification_date: 2026-03-05 07:08:09 +0000\n"
        "quarantine_dir: /q\n"
        "quarantine_dir_writable: true\n"
        "quarantine_initialized: false\n"
        "\n=== INSTRUCTIONS ===\n"
        "If libraries fail to load in the installed package:\n"
        "1. Check if files exist at the paths shown above\n"
        "2. Check for 'quarantined: true' flags\n"
        "3. Run 'sha256sum <path>' to verify the files\n"
        "4. Check the journal ('journalctl --user') for detailed error messages\n"
        "5. See TROUBLESHOOTING_LIBRARY_ISSUES.md for solutions\n");
    EXPECT_EQ(SecurityDiagnosticsReport::libraryReport(sample()), expected);
    // The code-signing report puts each key on a line of its own and its value on the next, then a
    // blank line. app_codesign comes first only because the map orders keys by name.
    EXPECT_EQ(SecurityDiagnosticsReport::codeSigningReport(
                  {{QStringLiteral("libkwscan_codesign"), QStringLiteral("x")}, {QStringLiteral("app_codesign"), QStringLiteral("y")}}),
              QStringLiteral("=== CODE SIGNING DIAGNOSTICS ===\n\napp_codesign:\ny\n\nlibkwscan_codesign:\nx\n\n"));
}

// Two reader callbacks stand in for the library read and the code-signing read. Each records the
// thread it ran on, so the test can check that the view model never calls them on the main thread.
TEST(SecurityDiagnosticsScreen, ReadsOffTheMainThreadAndFillsTheFields)
{
    // The thread the latest read ran on. It is reset to null before the code-signing read, so a
    // value left over from the library read cannot pass that later check.
    QThread* readOn = nullptr;
    int reads = 0;
    SecurityDiagnosticsViewModel viewModel(
        [&] {
            readOn = QThread::currentThread();
            ++reads;
            QVariantMap report = sample();
            // From the second read on, libkwscan_size is missing. This checks that a refresh keeps
            // the size already shown instead of clearing it.
            if (reads > 1)
                report.remove(QStringLiteral("libkwscan_size"));
            return report;
        },
        [&] {
            readOn = QThread::currentThread();
            return QVariantMap{{QStringLiteral("app_codesign"), QStringLiteral("y")}};
        });
    // Before any load both flags are false, because nothing has been read yet.
    EXPECT_FALSE(viewModel.property("hasCodeSigningInfo").toBool());
    EXPECT_FALSE(viewModel.property("allLibrariesExist").toBool());
    viewModel.loadDiagnostics();
    // Waiting for exactly one read, and for loading to end, means the fields checked below come
    // from the first report.
    ASSERT_TRUE(waitUntil([&] { return reads == 1 && !viewModel.isLoading(); }));
    EXPECT_NE(readOn, QThread::currentThread());
    EXPECT_TRUE(viewModel.property("isInitialized").toBool());
    EXPECT_TRUE(viewModel.property("allLibrariesExist").toBool());
    EXPECT_TRUE(viewModel.property("hasCodeSigningInfo").toBool());
    EXPECT_TRUE(viewModel.property("libKwScanQuarantined").toBool());
    // A size of zero still gives non-empty text, so zero is shown as a size rather than treated as
    // missing.
    const QString zeroSize = viewModel.libKwScanSize();
    EXPECT_FALSE(zeroSize.isEmpty());
    EXPECT_TRUE(viewModel.libKwQuarSize().isEmpty()); // a text size is ignored
    EXPECT_EQ(viewModel.property("quarantineDir").toString(), QStringLiteral("/q"));

    // A refresh without the size keeps the one shown.
    viewModel.loadDiagnostics();
    // The second read lacks the size, yet the text must equal the one taken from the first read.
    ASSERT_TRUE(waitUntil([&] { return reads == 2 && !viewModel.isLoading(); }));
    EXPECT_EQ(viewModel.libKwScanSize(), zeroSize);

    viewModel.copyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), viewModel.rawDiagnosticsText());

    readOn = nullptr;
    // This read also runs off the main thread. As the clipboard check shows, it also copies the
    // code-signing report, replacing the raw text copied just before.
    viewModel.showCodeSigningInfo();
    ASSERT_TRUE(waitUntil([&] { return viewModel.property("showCodeSigningAlert").toBool(); }));
    EXPECT_NE(readOn, QThread::currentThread());
    // The code-signing callback returns only app_codesign, so the report holds that single block.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("=== CODE SIGNING DIAGNOSTICS ===\n\napp_codesign:\ny\n\n"));
}
