// SPDX-License-Identifier: MIT
#include "app/app_test_fixture.h"
#include "commands.h"
#include "dialog_builder.h"
#include "export_file.h"
#include "export_profile_dialog.h"
#include "import_profile_dialog.h"
#include "main_frame.h"
#include "profile_store.h"
#include "settings_store.h"
#include "vitrelle_view.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include <fstream>

namespace vitrelle::test {
namespace {

// Runs the export and import menu commands in a started application and checks what their dialogs
// list and what reaches the store. DriveModal gets one callback that opens the dialog and one that
// inspects it and clicks a button. Results are carried out of the callbacks in local variables or
// read from the store afterwards.
class ProfileCommands : public AppTest {};

TEST_F(ProfileCommands, ExportRunsTheExportDialogOverTheMainWindow)
{
    CMainFrame* frame = Start().MainFrame();
    ASSERT_TRUE(SaveProfile(*app->Store(), CVLParams(), u"mine"));
    // Watches the view's signal to show that the menu command opens the dialog without passing
    // through dialogCommand.
    QSignalSpy commands(frame->View(), &CVitrelleView::dialogCommand);
    QStringList listed;
    bool overMainWindow = false;
    DriveModal([&] { frame->ExecuteCommand(kCommandExportSettings); },
               [&](QWidget* modal) {
                   auto* dialog = qobject_cast<CExportProfileDialog*>(modal);
                   // A failed ASSERT leaves only this lambda, so the variables outside keep their
                   // failing start values and the checks below fail too.
                   ASSERT_NE(dialog, nullptr);
                   // The dialog must be a window of its own whose parent is the frame or a widget
                   // inside it.
                   overMainWindow = dialog->window() == dialog && dialog->parentWidget() != nullptr &&
                                    dialog->parentWidget()->window() == frame;
                   for (int row = 0; row < dialog->List()->count(); ++row) {
                       listed << dialog->List()->item(row)->text();
                   }
                   FindControl<QPushButton>(dialog, 2)->click();
               });
    EXPECT_EQ(listed, QStringList{QStringLiteral("mine")});
    EXPECT_TRUE(overMainWindow);
    EXPECT_EQ(commands.count(), 0);
}

TEST_F(ProfileCommands, ImportReadsTheChosenFileIntoTheStore)
{
    CMainFrame* frame = Start().MainFrame();
    CVLParams record;
    record.fontSize = 42.0f;
    // The name is percent-encoded in the file; the import must store it decoded, as "from file".
    const std::pair<std::u16string, const CVLParams*> entries[] = {{u"from%20file", &record}};
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(WriteExportBytes(entries, bytes));
    const std::filesystem::path file = temp.Path() / "in.vitrprof";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the import reads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    prompts.fileNames.push_back(QString::fromStdString(file.string()));

    DriveModal([&] { frame->ExecuteCommand(kCommandImportSettings); },
               [&](QWidget* modal) {
                   auto* dialog = qobject_cast<CImportProfileDialog*>(modal);
                   ASSERT_NE(dialog, nullptr);
                   FindControl<QPushButton>(dialog, 1)->click();
               });

    CVLParams stored;
    ASSERT_TRUE(LoadProfile(*app->Store(), stored, u"from file"));
    EXPECT_EQ(stored.fontSize, 42.0f);
    std::vector<std::u16string> names;
    EnumProfileNames(*app->Store(), names);
    // Comparing the whole list also shows that no second entry was stored under the encoded name.
    EXPECT_EQ(names, std::vector<std::u16string>{u"from file"});
}

}  // namespace
}  // namespace vitrelle::test
