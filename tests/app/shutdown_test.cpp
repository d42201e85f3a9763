// SPDX-License-Identifier: MIT
#include "app/app_test_fixture.h"
#include "commands.h"
#include "dialog_builder.h"
#include "main_frame.h"
#include "params.h"
#include "profile_store.h"
#include "settings_store.h"
#include "unregister_dialog.h"
#include "vitrelle_doc.h"

#include <QCheckBox>
#include <QPushButton>

#include <csignal>
#include <fstream>

#include <sys/resource.h>

namespace vitrelle::test {
namespace {

// Checks what the program leaves on disk when it ends and what it tells the user when a start goes
// wrong. Most tests prepare the store folder, start, close, and then look at the folder or open
// the store again. The prompts object belongs to the fixture, so its messages add up over several
// starts within one test.
class Shutdown : public AppTest {
protected:
    // Ticks the box and confirms, which at this point only sets the flag; the tests look for the
    // removal after CloseAndExit(). A failed ASSERT ends this helper, not the test that called it.
    void AskForRemoval()
    {
        DriveModal([&] { app->MainFrame()->ExecuteCommand(kCommandRemoveSettings); },
                   [](QWidget* dialog) {
                       FindControl<QCheckBox>(dialog, CUnregisterDialog::kRemoveOnExitBox)->click();
                       FindControl<QPushButton>(dialog, kOkButtonId)->click();
                   });
        ASSERT_TRUE(app->RemoveSettingsOnExit());
    }

    // The content is no real image, since the tests use only the path. The temporary stream closes
    // the file before the path is returned.
    QString FileIn(const char* name)
    {
        const std::filesystem::path path = temp.Path() / name;
        std::ofstream(path) << "png";
        return QString::fromStdString(path.string());
    }
};

TEST_F(Shutdown, RemovalAtExitTakesEverythingWrittenDuringShutDownAndAnEmptyQuillmere)
{
    Start();
    // Gives the shutdown a recent file to write besides the placement, so removal has to come
    // after those writes or the folder would reappear.
    app->RecentFiles().Add(FileIn("a.png"));
    AskForRemoval();
    CloseAndExit();
    EXPECT_FALSE(std::filesystem::exists(StoreFolder()));
    EXPECT_FALSE(std::filesystem::exists(QuillmereFolder()));
}

TEST_F(Shutdown, RemovalLeavesQuillmereWhileAnotherProgramKeepsSettingsThere)
{
    // Makes the Quillmere folder non-empty, so only the program's own store folder may go.
    std::filesystem::create_directories(QuillmereFolder() / "Other");
    Start();
    AskForRemoval();
    CloseAndExit();
    EXPECT_FALSE(std::filesystem::exists(StoreFolder()));
    EXPECT_TRUE(std::filesystem::exists(QuillmereFolder() / "Other"));
}

TEST_F(Shutdown, WithoutRemovalThePlacementAndRecentFilesStay)
{
    Start();
    CloseAndExit();
    EXPECT_TRUE(std::filesystem::exists(StoreFolder()));
    EXPECT_EQ(CSettingsStore(StoreFolder()).GetInt(u"Frame", u"Initialized", 0), 1);
}

TEST_F(Shutdown, RecentFilesAreWrittenBackNewestFirstWithoutGaps)
{
    const QString a = FileIn("a.png"), b = FileIn("b.png"), c = FileIn("c.png"), d = FileIn("d.png");
    const QString named = FileIn("e.png");
    {
        CSettingsStore store(StoreFolder());
        ASSERT_TRUE(store.WriteString(u"Recent File List", u"File1", a.toStdU16String()));
        ASSERT_TRUE(store.WriteString(u"Recent File List", u"File2", b.toStdU16String()));
        // A gap, and a value the list never writes: both gone after the exit.
        ASSERT_TRUE(store.WriteString(u"Recent File List", u"File4", c.toStdU16String()));
        ASSERT_TRUE(store.WriteString(u"Recent File List", u"File9", d.toStdU16String()));
    }
    Start({named});
    EXPECT_EQ(app->MainFrame()->windowTitle(), QStringLiteral("e.png - ヴィトレル"));
    // Start-up puts e in front of the stored files, giving e, a, b, c. Naming b again moves it to
    // the front instead of adding it twice: b, e, a, c.
    app->Document()->SetPathName(b);
    CloseAndExit();

    const CSettingsStore store(StoreFolder());
    const auto entry = [&](const char16_t* name) {
        return QString::fromStdU16String(store.GetString(u"Recent File List", name));
    };
    EXPECT_EQ(entry(u"File1"), b);
    EXPECT_EQ(entry(u"File2"), named);
    EXPECT_EQ(entry(u"File3"), a);
    EXPECT_EQ(entry(u"File4"), c);
    // Four values in all, so File9 has been deleted and not merely ignored.
    EXPECT_EQ(store.EnumValues(u"Recent File List").size(), 4u);
}

TEST_F(Shutdown, AMissingFileOnTheCommandLineIsReportedAndTheProgramStartsAnyway)
{
    // Builds the application by hand to see the result of InitInstance(), and therefore has to
    // close the window and call ExitInstance() itself.
    CVitrelleAppOptions options;
    options.settingsFolder = StoreFolder();
    options.prompts = &prompts;
    CVitrelleApp lonely(options);
    EXPECT_TRUE(lonely.InitInstance({QString::fromStdString((temp.Path() / "missing.png").string())}));
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages.front().contains(QStringLiteral("missing.png")));
    EXPECT_TRUE(lonely.MainFrame()->isVisible());
    // A file that was not found must not become the document's name.
    EXPECT_TRUE(lonely.Document()->PathName().isEmpty());
    lonely.MainFrame()->close();
    lonely.ExitInstance(0);
}

TEST_F(Shutdown, EndOfSessionWritesThePlacementWithoutClosing)
{
    Start();
    app->MainFrame()->OnEndSession();
    // Read through the running application's store, so the placement was written at once and not
    // left for the exit.
    EXPECT_EQ(app->Store()->GetInt(u"Frame", u"Initialized", 0), 1);
    EXPECT_TRUE(app->MainFrame()->isVisible());
}

TEST_F(Shutdown, ADamagedStoreIsReportedOnceNamingTheKeptFile)
{
    // The stream below does not create folders, so the folder has to exist first.
    std::filesystem::create_directories(StoreFolder());
    std::ofstream(StoreFolder() / CSettingsStore::kFileName) << "this is no database, only words";
    Start();
    ASSERT_TRUE(app->Store()->DamagedFileKeptAs().has_value());
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages.front().contains(
        QString::fromStdString(app->Store()->DamagedFileKeptAs()->filename().string())));
    CloseAndExit();
    Start();
    EXPECT_EQ(prompts.messages.size(), 1) << "the kept file is reported once, when it is found";
}

// A full disk at the start (no file may grow): the store is read, so the stored profiles are
// there, and the user is told with the reason that nothing will be kept. Once there is room again
// the settings are written at the end as usual.
TEST_F(Shutdown, AStoreOnAFullDiskIsReadAndTheUserToldWhyNothingWillBeKept)
{
    {
        // Written while files may still grow, and closed at the end of the block before the limit
        // is set.
        CSettingsStore store(StoreFolder());
        ASSERT_TRUE(SaveProfile(store, CVLParams(), u"kept"));
    }
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit drops to 0; keeping the hard limit lets the process raise it again
    // afterwards.
    const rlimit full{0, saved.rlim_max};
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignoring it first
    // turns the write into an ordinary error.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    Start();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The handler comes back only after the limit is lifted, so no write can meet the default
    // action.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(app->Store()->IsReadOnly());
    std::vector<std::u16string> names;
    EnumProfileNames(*app->Store(), names);
    EXPECT_EQ(names, std::vector<std::u16string>{u"kept"});
    EXPECT_EQ(prompts.messages,
              QStringList{
                  QStringLiteral("設定を保存するファイルを開けませんでした。このまま使えますが、設定は保存されませ"
                                 "ん。\nno space left on the disk for the settings store \"") +
                  QString::fromStdString((StoreFolder() / CSettingsStore::kFileName).string()) + QStringLiteral("\"")});
    CloseAndExit();
    CSettingsStore store(StoreFolder());
    EXPECT_EQ(store.GetInt(u"Frame", u"Initialized", 0), 1) << "written at the end, once there was room";
}

}  // namespace
}  // namespace vitrelle::test
