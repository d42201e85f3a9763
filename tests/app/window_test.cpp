// SPDX-License-Identifier: MIT
// The program's windows as the desktop shows them: captions, title-bar buttons and activation.
#include "app/app_test_fixture.h"
#include "color_dialog_base.h"
#include "commands.h"
#include "dialog_builder.h"
#include "main_frame.h"
#include "vitrelle_frame_dialog.h"
#include "vitrelle_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <fstream>
#include <functional>
#include <string>

namespace vitrelle::test {
namespace {

// The caption a desktop shows: once an application display name is set, Qt adds " — " and that
// name to every window title that does not already end with it. While none is set the display
// name reads as the application name, and nothing is added.
QString CaptionOnScreen(const QWidget* window)
{
    const QString title = window->windowTitle();
    const QString name = QGuiApplication::applicationDisplayName();
    if (name == QCoreApplication::applicationName() || title.endsWith(name))
        return title;
    return title + QStringLiteral(" — ") + name;
}

using CWindowCheck = std::function<void(QWidget*)>;

class Windows : public AppTest {
public:
    CMainFrame* Frame() const { return app->MainFrame(); }
    CVitrelleFrameDialog* Dialog() const { return Frame()->View()->Dialog(); }
    void Click(int id) { QTest::mouseClick(FindControl<QAbstractButton>(Frame(), id), Qt::LeftButton); }
    void ChooseStyle(int index)
    {
        auto* styles = FindControl<QComboBox>(Frame(), CFrameId::kStyle);
        styles->setCurrentIndex(index);
        emit styles->activated(index);
    }
    // Runs a menu command that opens a modal dialog and checks the dialog while it is open.
    void RunMenuDialog(int command, const CWindowCheck& check)
    {
        DriveModal([&] { Frame()->ExecuteCommand(command); }, check);
    }
    // The file the next file dialog chooses: an export file without profiles.
    void OfferEmptyExportFile()
    {
        const auto path = temp.Path() / "empty.vitrprof";
        std::ofstream(path, std::ios::binary).write("\x43\x01\x00\x9F", 4);
        prompts.fileNames = {QString::fromStdString(path.string())};
    }

protected:
    void SetUp() override { Start(); }
};

struct ShownWindow {
    const char* name;
    const char* caption;
    bool fixedSize;
    // Opens the window as the user would and runs the check on it while it is open.
    std::function<void(Windows&, const CWindowCheck&)> open;
};

void ColourWindow(Windows& t, int button, std::size_t kind, const CWindowCheck& check)
{
    t.Click(button);
    CColorDialogBase* window = t.Dialog()->ColorDialog(kind);
    ASSERT_NE(window, nullptr);
    check(window);
}

const ShownWindow kWindows[] = {
    {"MainWindow", "無題 - ヴィトレル", false, [](Windows& t, const CWindowCheck& check) { check(t.Frame()); }},
    {"TextColour", "文字の色", true,
     [](Windows& t, const CWindowCheck& check) { ColourWindow(t, CFrameId::kTextColour, 0, check); }},
    {"OutlineColour", "輪郭の色", true,
     [](Windows& t, const CWindowCheck& check) {
         t.ChooseStyle(1);
         ColourWindow(t, CFrameId::kOutlineColour, 1, check);
     }},
    {"CanvasColour", "キャンバスの色", true,
     [](Windows& t, const CWindowCheck& check) { ColourWindow(t, CFrameId::kCanvasColour, 5, check); }},
    {"Export", "設定のエクスポート", true,
     [](Windows& t, const CWindowCheck& check) { t.RunMenuDialog(kCommandExportSettings, check); }},
    {"Import", "設定のインポート", true,
     [](Windows& t, const CWindowCheck& check) {
         t.OfferEmptyExportFile();
         t.RunMenuDialog(kCommandImportSettings, check);
     }},
    {"About", "バージョン情報", true,
     [](Windows& t, const CWindowCheck& check) { t.RunMenuDialog(kCommandAbout, check); }},
    {"SettingsRemoval", "ヴィトレル", true,
     [](Windows& t, const CWindowCheck& check) { t.RunMenuDialog(kCommandRemoveSettings, check); }},
};

class EachWindow : public Windows, public ::testing::WithParamInterface<ShownWindow> {};

TEST_P(EachWindow, CaptionIsTheWindowsOwn)
{
    QString shown;
    GetParam().open(*this, [&](QWidget* window) { shown = CaptionOnScreen(window); });
    EXPECT_EQ(shown, QString::fromUtf8(GetParam().caption));
}

TEST_P(EachWindow, OnlyAResizableWindowOffersToMaximise)
{
    bool checked = false;
    GetParam().open(*this, [&](QWidget* window) {
        checked = true;
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_EQ(window->minimumSize() == window->maximumSize(), GetParam().fixedSize);
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        if (GetParam().fixedSize) {
            // Without CustomizeWindowHint the desktop chooses the title-bar buttons itself.
            EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
            EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
            EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
            EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        } else {
            EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        }
    });
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Table, EachWindow, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

// A desktop that prevents focus stealing: a window that merely appears leaves the active window
// active; only a window that asks for it is activated.
class CFocusStealingPrevention : public QObject {
public:
    explicit CFocusStealingPrevention(QWidget* active) : active_(active) { qApp->installEventFilter(this); }
    ~CFocusStealingPrevention() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Sent once the window is on its way to the screen, before show() returns.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::ShowToParent && widget != nullptr && widget->isWindow() && widget != active_)
            active_->windowHandle()->requestActivate();
        return false;
    }

private:
    QWidget* active_;
};

struct ActivationCase {
    const char* name;
    bool alreadyOpen;
};

class ColourWindowActivation : public Windows, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(ColourWindowActivation, TheButtonActivatesTheColourWindowAndItsKeysReachIt)
{
    const CFocusStealingPrevention desktop(Frame());
    if (GetParam().alreadyOpen) {
        Click(CFrameId::kTextColour);
        ASSERT_NE(Dialog()->ColorDialog(0), nullptr);
    }
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));

    Click(CFrameId::kTextColour);
    CColorDialogBase* colour = Dialog()->ColorDialog(0);
    ASSERT_NE(colour, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), colour);
    ASSERT_EQ(QGuiApplication::focusWindow(), colour->windowHandle()) << "keys go to the colour window";

    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(Dialog()->ColorDialog(0), nullptr) << "Escape closed it";
}

INSTANTIATE_TEST_SUITE_P(Table, ColourWindowActivation,
                         ::testing::Values(ActivationCase{"New", false}, ActivationCase{"AlreadyOpen", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vitrelle::test
