// SPDX-License-Identifier: MIT
// GoogleTest's main for tests that create widgets: headless unless a platform is asked for.
#include "ui_language.h"

#include <QApplication>
#include <QDir>
#include <QFile>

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
#ifdef VITRELLE_TEST_RUNTIME_DIR
    // Temporary files of the program (the clipboard's PNG) stay in the build folder too.
    QDir().mkpath(QStringLiteral(VITRELLE_TEST_RUNTIME_DIR));
    QFile::setPermissions(QStringLiteral(VITRELLE_TEST_RUNTIME_DIR),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", VITRELLE_TEST_RUNTIME_DIR);
#endif
    QApplication app(argc, argv);
    // A test that closes the main window must not end the event loops of the tests after it.
    QApplication::setQuitOnLastWindowClosed(false);
    vitrelle::InstallUiLanguage(vitrelle::CUiLanguage::Japanese);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
