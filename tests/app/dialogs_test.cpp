#include "about_dlg.h"
#include "app/app_test_fixture.h"
#include "commands.h"
#include "dialog_builder.h"
#include "frame_dialog_template.h"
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

class Dialogs : public AppTest {};

TEST_F(Dialogs, AboutBoxShowsTheVersionAndItsHomePageButtonLeavesItOpen)
{
    CMainFrame* frame = Start().MainFrame();
    bool stillOpen = false;
    QString versionText;
    DriveModal([&] { frame->ExecuteCommand(kCommandAbout); },
               [&](QWidget* about) {
                   ASSERT_NE(qobject_cast<CAboutDlg*>(about), nullptr);
                   versionText = FindControl<QLabel>(about, CAboutDlg::kVersionLabel)->text();
                   FindControl<QPushButton>(about, kCommandHomePage)->click();
                   stillOpen = about->isVisible();
                   FindControl<QPushButton>(about, kOkButtonId)->click();
               });
    EXPECT_EQ(versionText, QStringLiteral("Version 1.0.0.1 64bit版"));
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(prompts.openedUrls.size(), 1u);
    EXPECT_EQ(prompts.openedUrls.front().toString(), QStringLiteral("https://home.example/vitrelle?ver=1.0.0.1"));
}

TEST_F(Dialogs, HomePageCommandOpensTheVersionedAddress)
{
    Start().MainFrame()->ExecuteCommand(kCommandHomePage);
    ASSERT_EQ(prompts.openedUrls.size(), 1u);
    EXPECT_TRUE(prompts.openedUrls.front().toString().endsWith(QStringLiteral("?ver=1.0.0.1")));
}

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
    if (c.before) {
        DriveModal([&] { frame->ExecuteCommand(kCommandRemoveSettings); },
                   [](QWidget* dialog) {
                       FindControl<QCheckBox>(dialog, CUnregisterDialog::kRemoveOnExitBox)->click();
                       FindControl<QPushButton>(dialog, kOkButtonId)->click();
                   });
        ASSERT_TRUE(app->RemoveSettingsOnExit());
    }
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
        style->setCurrentIndex(2);
        emit style->activated(2);
    }
    frame->View()->Dialog()->FinishRendering();
    const QPixmap main = frame->grab();
    EXPECT_EQ(main.size(), frame->size());
    EXPECT_TRUE(main.save(folder + QStringLiteral("/main-window.png")));

    CAboutDlg about(frame);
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
