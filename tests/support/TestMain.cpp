#include <gtest/gtest.h>

#include <QApplication>

// Every Qt-based test runs inside one application object, so signals, timers,
// QML and coroutines work as they do in the application. The platform plugin
// comes from QT_QPA_PLATFORM, which the test registration sets.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
