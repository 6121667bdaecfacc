#include "support/QmlWarningWatch.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A parameterised case without a name of its own is listed as its index with
// its value printed beside it; for a case of a struct that is its raw bytes,
// pointers among them, and CTest puts that text into the test's name, so the
// names changed at every run. Each such case is named here, and the program
// fails, until its suite names its cases by their parameters.
bool everyParameterisedCaseHasAName()
{
    bool named = true;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& info = *suite.GetTestInfo(t);
            const std::string name = info.name();
            const auto lastPart = name.substr(name.rfind('/') + 1);
            const bool byIndex = name.find('/') != std::string::npos && !lastPart.empty()
                && std::all_of(lastPart.begin(), lastPart.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
            if (byIndex && info.value_param() && std::strstr(info.value_param(), "-byte object <")) {
                std::fprintf(stderr, "%s.%s: a parameterised case named by its index and printed as bytes; name the suite's cases by their parameters\n",
                             suite.name(), name.c_str());
                named = false;
            }
        }
    }
    return named;
}

} // namespace

// Every Qt-based test runs inside one application object, so signals, timers,
// QML and coroutines work as they do in the application. The platform plugin
// comes from QT_QPA_PLATFORM, which the test registration sets. No test may
// make QML print a warning, closing its windows included.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // CTest lists the cases before it runs them, where there is no display
    // yet: listing needs no application.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!everyParameterisedCaseHasAName())
        return 1;
    testsupport::useVirtualDisplay();
    testsupport::QmlWarningWatch::install();
    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    // What the application printed while it went, after the last test.
    const QStringList late = testsupport::QmlWarningWatch::takeWarnings();
    for (const QString& warning : late)
        std::fprintf(stderr, "QML warning after the last test: %s\n", qPrintable(warning));
    return late.isEmpty() ? result : 1;
}
