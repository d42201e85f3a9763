// SPDX-License-Identifier: MIT
#include "app/app_test_fixture.h"

#include "main_frame.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace vitrelle::test {

// Runs an application through a test: Start builds it on the test's store folder, CloseAndExit
// shuts the window before ending it, and DriveModal operates a dialog that blocks its caller.
CVitrelleApp& AppTest::Start(const QStringList& files)
{
    app.reset();
    CVitrelleAppOptions options;
    options.settingsFolder = StoreFolder();
    options.prompts = &prompts;
    options.homePageBase = homePageBase;
    app = std::make_unique<CVitrelleApp>(options);
    EXPECT_TRUE(app->InitInstance(files));
    return *app;
}

void AppTest::CloseAndExit()
{
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->MainFrame()->close());
    app->ExitInstance(0);
    app.reset();
}

void AppTest::DriveModal(const std::function<void()>& open, const std::function<void(QWidget*)>& drive)
{
    // Runs from inside the dialog's own event loop, as soon as it is open.
    QTimer::singleShot(0, [drive] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        drive(modal);
        // A dialog that `drive` leaves open would keep `open` from returning.
        if (modal->isVisible()) {
            modal->close();
        }
    });
    // Blocks while the dialog runs, so the timer has to be queued beforehand.
    open();
}

}  // namespace vitrelle::test
