#include "support/QmlWarningWatch.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>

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
