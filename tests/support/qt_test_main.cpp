// GoogleTest's main for tests that create widgets: headless unless a platform is asked for.
#include "japanese_translations.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#ifdef VITRELLE_TEST_CONFIG_HOME
    // Nothing a test does may reach the user's own settings.
    qputenv("XDG_CONFIG_HOME", VITRELLE_TEST_CONFIG_HOME);
#endif
    QApplication app(argc, argv);
    // A test that closes the main window must not end the event loops of the tests after it.
    QApplication::setQuitOnLastWindowClosed(false);
    vitrelle::InstallJapaneseTranslations();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
