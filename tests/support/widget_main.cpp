// Runs the tests with a QApplication, so that they can make widgets on whatever platform the
// environment names (offscreen under CTest).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // CTest lists the tests by running the executable without the tests' environment; with no
    // display that listing would abort, so the platform defaults to offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
