// SPDX-License-Identifier: MIT
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// The widget tests need an application object and no display.
int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Pictures for inspection go into the build folder, wherever the tests are started from.
    setenv("VITRELLE_TEST_OUTPUT", VITRELLE_PREVIEW_TEST_OUTPUT, 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
