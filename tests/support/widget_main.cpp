// Runs the tests with a QApplication, so that they can make widgets on whatever platform the
// environment names (offscreen under CTest, and by default).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // CTest lists the tests by running the executable without the tests' environment; listing
    // needs no QApplication, so it works without a display and leaves nothing for LeakSanitizer.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
