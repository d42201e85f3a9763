// SPDX-License-Identifier: MIT
#include "about_dlg.h"
#include "app/app_test_fixture.h"
#include "commands.h"
#include "dialog_builder.h"
#include "frame_dialog_template.h"
#include "home_page.h"
#include "main_frame.h"
#include "unregister_dialog.h"
#include "vitrelle_frame_dialog.h"
#include "vitrelle_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vitrelle::test {
namespace {

// Runs the application's commands on a real main frame and checks what the dialogs show, return
// and leave behind. Start() comes first in each test that needs the program; DriveModal() then
// takes one callable that opens a dialog and another that works on it while it is open. Values
// seen inside are kept in locals captured by reference and compared after the dialog is gone.
// Opened addresses are read back from prompts.openedUrls, and the removal choice from the
// application object.
class Dialogs : public AppTest {};

TEST_F(Dialogs, AboutBoxShowsTheVersionAndItsHomePageButtonLeavesItOpen)
{
    CMainFrame* frame = Start().MainFrame();
    bool stillOpen = false;
    QString versionText;
    DriveModal([&] { frame->ExecuteCommand(kCommandAbout); },
               [&](QWidget* about) {
                   // A failed ASSERT leaves only this lambda, not the test; stillOpen then keeps
                   // its initial false and the check after DriveModal() fails too.
                   ASSERT_NE(qobject_cast<CAboutDlg*>(about), nullptr);
                   versionText = FindControl<QLabel>(about, CAboutDlg::kVersionLabel)->text();
                   FindControl<QPushButton>(about, kCommandHomePage)->click();
                   // Read between the two clicks, so it tells whether the home page button alone
                   // closed the box.
                   stillOpen = about->isVisible();
                   FindControl<QPushButton>(about, kOkButtonId)->click();
               });
    EXPECT_EQ(versionText, QStringLiteral("Version 1.0.0.1 64bit版"));
    EXPECT_TRUE(stillOpen);
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(prompts.openedUrls.size(), 1u);
    EXPECT_EQ(prompts.openedUrls.front().toString(), QStringLiteral("https://home.example/vitrelle?ver=1.0.0.1"));
}

TEST_F(Dialogs, HomePageCommandOpensTheVersionedAddress)
{
    Start().MainFrame()->ExecuteCommand(kCommandHomePage);
    ASSERT_EQ(prompts.openedUrls.size(), 1u);
    EXPECT_TRUE(prompts.openedUrls.front().toString().endsWith(QStringLiteral("?ver=1.0.0.1")));
}

struct HomePageCase {
    const char* name;
    const char* base;
    const char* opened;  // nullptr: the program offers no home page
};

class HomePageSetting : public AppTest, public ::testing::WithParamInterface<HomePageCase> {};

TEST_P(HomePageSetting, ABlankAddressHidesTheMenuItemAndTheAboutButton)
{
    const HomePageCase& c = GetParam();
    const bool offered = c.opened != nullptr;
    // Set before Start(), so that the program comes up with this address; the menu is checked
    // straight afterwards.
    homePageBase = QString::fromUtf8(c.base);
    CMainFrame* frame = Start().MainFrame();
    EXPECT_EQ(frame->Action(kCommandHomePage) != nullptr, offered);
    // Starts as the wrong answer, so the test fails if the callback never runs.
    bool buttonShown = !offered;
    DriveModal([&] { frame->ExecuteCommand(kCommandAbout); },
               [&](QWidget* about) {
                   // A missing button and a hidden one both count as not offered.
                   auto* button = FindControl<QPushButton>(about, kCommandHomePage);
                   buttonShown = button != nullptr && button->isVisibleTo(about);
               });
    EXPECT_EQ(buttonShown, offered);
    // The command must report failure when there is no home page. It is also the one step here
    // that opens an address, as the button in the box is not clicked.
    EXPECT_EQ(frame->ExecuteCommand(kCommandHomePage), offered);
    ASSERT_EQ(prompts.openedUrls.size(), offered ? 1u : 0u);
    if (offered) {
        EXPECT_EQ(prompts.openedUrls.front().toString(), QString::fromUtf8(c.opened));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HomePageSetting,
    ::testing::Values(HomePageCase{"Set", "https://home.example/v?ver=", "https://home.example/v?ver=1.0.0.1"},
                      HomePageCase{"SetWithBlanks",
                                   " https://home.example/v?ver= ", "https://home.example/v?ver=1.0.0.1"},
                      HomePageCase{"Empty", "", nullptr}, HomePageCase{"Blank", " \t", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HomePageOfTheBuild, IsARealHttpsAddressEndingInTheVersionQuery)
{
    const QString base = HomePageBase();
    if (!OffersHomePage(base)) {
        GTEST_SKIP() << "this build has no home page";
    }
    const QUrl url = HomePageUrl(base);
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_TRUE(base.endsWith(QStringLiteral("?ver="))) << base.toStdString();
    EXPECT_EQ(url.query(), QStringLiteral("ver=1.0.0.1"));
    // Addresses reserved for documentation lead nowhere.
    for (const char* reserved : {"example", "example.com", "example.org", "example.net", "invalid", "localhost"}) {
        const QString host = url.host();
        const QString name = QString::fromUtf8(reserved);
        // Matches the reserved name itself and its subdomains. The added dot keeps "myexample.com"
        // from counting as "example.com", while "home.example" does match "example".
        EXPECT_FALSE(host == name || host.endsWith(QLatin1Char('.') + name)) << host.toStdString();
    }
}

// One row: the choice before the dialog opens, whether the box is clicked, the button that closes
// it, and the choice expected afterwards. In UntickCancelKeepsTicked the click unticks the box,
// Cancel drops that, and the choice stays true.
struct RemovalCase {
    const char* name;
    bool before;
    bool clickBox;
    int button;  // kOkButtonId or kCancelButtonId
    bool after;
};

class SettingsRemoval : public AppTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(SettingsRemoval, OkStoresTheBoxAndCancelKeepsTheChoice)
{
    const RemovalCase& c = GetParam();
    CMainFrame* frame = Start().MainFrame();
    // A starting choice of true is reached through the dialog itself: one click on the unticked
    // box, then OK. The ASSERT below proves it before the real check begins.
    if (c.before) {
        DriveModal([&] { frame->ExecuteCommand(kCommandRemoveSettings); },
                   [](QWidget* dialog) {
                       FindControl<QCheckBox>(dialog, CUnregisterDialog::kRemoveOnExitBox)->click();
                       FindControl<QPushButton>(dialog, kOkButtonId)->click();
                   });
        ASSERT_TRUE(app->RemoveSettingsOnExit());
    }
    // The opposite of the expected state, so a callback that is not run cannot pass.
    bool shownTicked = !c.before;
    DriveModal([&] { frame->ExecuteCommand(kCommandRemoveSettings); },
               [&](QWidget* dialog) {
                   ASSERT_NE(qobject_cast<CUnregisterDialog*>(dialog), nullptr);
                   shownTicked = FindControl<QCheckBox>(dialog, CUnregisterDialog::kRemoveOnExitBox)->isChecked();
                   if (c.clickBox) {
                       FindControl<QCheckBox>(dialog, CUnregisterDialog::kRemoveOnExitBox)->click();
                   }
                   FindControl<QPushButton>(dialog, c.button)->click();
               });
    EXPECT_EQ(shownTicked, c.before) << "the dialog shows the current choice";
    EXPECT_EQ(app->RemoveSettingsOnExit(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsRemoval,
                         ::testing::Values(RemovalCase{"TickOk", false, true, kOkButtonId, true},
                                           RemovalCase{"TickCancel", false, true, kCancelButtonId, false},
                                           RemovalCase{"UntickCancelKeepsTicked", true, true, kCancelButtonId, true},
                                           RemovalCase{"UntickOk", true, true, kOkButtonId, false},
                                           RemovalCase{"OkUnchanged", true, false, kOkButtonId, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pictures of the windows for a person to look at; they must at least have the windows' sizes.
TEST_F(Dialogs, ScreenshotsOfTheMainWindowAndTheDialogs)
{
    const QString folder = QStringLiteral(VITRELLE_TEST_OUTPUT_DIR);
    CMainFrame* frame = Start().MainFrame();
    // A real image in the preview, so that the picture shows the editor at work.
    if (auto* text = FindControl<QPlainTextEdit>(frame, CFrameId::kText)) {
        text->setPlainText(QStringLiteral("ヴィトレル\nText image"));
    }
    if (auto* style = FindControl<QComboBox>(frame, CFrameId::kStyle)) {
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the signal is emitted by hand.
        style->setCurrentIndex(2);
        emit style->activated(2);
    }
    // Comes before the grab, so that the picture holds the finished preview of the text and style
    // just set.
    frame->View()->Dialog()->FinishRendering();
    const QPixmap main = frame->grab();
    // grab() counts device pixels and size() logical ones, so they agree only at a display scale
    // of 1.
    EXPECT_EQ(main.size(), frame->size());
    EXPECT_TRUE(main.save(folder + QStringLiteral("/main-window.png")));

    CAboutDlg about(frame);
    // show() rather than exec(), which would block the test until somebody closed the box.
    about.show();
    const QPixmap aboutPicture = about.grab();
    EXPECT_EQ(aboutPicture.size(), about.size());
    EXPECT_TRUE(aboutPicture.save(folder + QStringLiteral("/about-box.png")));

    CUnregisterDialog removal(frame);
    removal.SetRemoveOnExit(true);
    removal.show();
    const QPixmap removalPicture = removal.grab();
    EXPECT_EQ(removalPicture.size(), removal.size());
    EXPECT_TRUE(removalPicture.save(folder + QStringLiteral("/settings-removal.png")));
}

}  // namespace
}  // namespace vitrelle::test
