// SPDX-License-Identifier: MIT
#include "export_profile_dialog.h"

#include "dialog_builder.h"
#include "editor/profile_dialog_fixture.h"
#include "profile_store.h"
#include "support/params_fixture.h"

#include <QPushButton>

#include <optional>

namespace vitrelle::test {
namespace {

// Exports profiles from a temporary store and reads the written file back to check it. The prompts
// object stands in for the user: a test queues a file name in fileNames before clicking OK, then
// looks at fileChoices and messages to see what was asked and said. An export that succeeds or
// meets an unreadable profile closes the dialog, while an empty choice, a cancelled save or a file
// that cannot be made leaves it open for another try.
class ExportDialog : public ProfileDialogTest {
protected:
    void ClickOk(CExportProfileDialog& dialog) { FindControl<QPushButton>(&dialog, kOkButtonId)->click(); }

    // Looks only at the top level of the temporary folder and skips the store's own entry, so what
    // remains was put there by the export or by the test.
    std::vector<std::filesystem::path> FilesBesideTheStore() const
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
            if (entry.path().filename() != "store") {
                files.push_back(entry.path());
            }
        }
        return files;
    }
};

TEST_F(ExportDialog, WritesTheTickedProfilesInListOrder)
{
    CVLParams everyField;
    ChangeEveryField(everyField);
    // The profiles are saved out of order on purpose: the list and the file must both sort them.
    ASSERT_TRUE(SaveProfile(store, *Record(1), u"b"));
    ASSERT_TRUE(SaveProfile(store, everyField, u"a b"));
    ASSERT_TRUE(SaveProfile(store, *Record(3), u"ゆ"));
    ASSERT_TRUE(SaveProfile(store, *Record(4), u"c"));
    CExportProfileDialog dialog(store, prompts);
    dialog.open();

    EXPECT_EQ(Texts(dialog), QStringList({"a b", "b", "c", "ゆ"}));
    EXPECT_EQ(Ticks(dialog), std::vector<bool>(4, true));
    SetTicked(dialog, "c", false);
    prompts.fileNames.push_back(PathText("out.vitrprof"));
    ClickOk(dialog);

    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // An assertion and not an expectation, because front() on an empty vector is undefined.
    ASSERT_EQ(prompts.fileChoices.size(), 1u);
    const CFileChoice& choice = prompts.fileChoices.front();
    EXPECT_EQ(choice.initialName, QStringLiteral("ヴィトレル設定.vitrprof"));
    EXPECT_EQ(choice.defaultExtension, QStringLiteral("vitrprof"));
    ASSERT_EQ(choice.filters.size(), 2u);
    EXPECT_EQ(choice.filters[0].description, QStringLiteral("設定エクスポートファイル(*.vitrprof)"));
    EXPECT_EQ(choice.filters[0].patterns, QStringLiteral("*.vitrprof"));
    EXPECT_EQ(choice.filters[1].description, QStringLiteral("すべてのファイル(*.*)"));
    EXPECT_EQ(choice.filters[1].patterns, QStringLiteral("*"));

    CImportProfileItems items;
    ASSERT_EQ(ReadExportFile(temp / "out.vitrprof", items), CExportFileStatus::Ok);
    ASSERT_EQ(items.size(), 3u);
    // The file carries the name in its percent-encoded form, although the list shows it as "a b".
    EXPECT_EQ(items[0]->name, u"a%20b");
    EXPECT_EQ(items[1]->name, u"b");
    EXPECT_EQ(items[2]->name, u"ゆ");
    ExpectSameFields(items[0]->params, everyField);
    // The font size tells which record was written: items 1 and 2 come from records 1 and 3, and
    // record 4, the unticked "c", is absent.
    EXPECT_EQ(items[1]->params.fontSize, FontSize(1));
    EXPECT_EQ(items[2]->params.fontSize, FontSize(3));
}

// One way for OK to end without a file. No ticks must be noticed before a file name is asked for,
// hence 0 file dialogs in that case and 1 in the others.
struct StayOpenCase {
    const char* name;
    bool untickAll;
    std::optional<std::string> file;  // what the save dialog answers; nothing: cancelled
    int fileDialogs;
    const char* message;  // nullptr: none
};

class ExportStaysOpen : public ExportDialog, public ::testing::WithParamInterface<StayOpenCase> {};

TEST_P(ExportStaysOpen, WritesNothingAndKeepsTheChoices)
{
    const StayOpenCase& c = GetParam();
    ASSERT_TRUE(SaveProfile(store, *Record(1), u"one"));
    ASSERT_TRUE(SaveProfile(store, *Record(2), u"two"));
    CExportProfileDialog dialog(store, prompts);
    dialog.open();
    if (c.untickAll) {
        FindControl<QPushButton>(&dialog, CProfileCheckListDialog::kUncheckAll)->click();
    }
    // With no name queued, the prompt answers as if the user had cancelled.
    if (c.file) {
        prompts.fileNames.push_back(PathText(*c.file));
    }
    ClickOk(dialog);

    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompts.fileChoices.size(), static_cast<std::size_t>(c.fileDialogs));
    EXPECT_EQ(prompts.messages, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    EXPECT_TRUE(FilesBesideTheStore().empty());
    // The ticks must survive the failed attempt: both still set, or both still clear after Uncheck
    // All.
    EXPECT_EQ(Ticks(dialog), std::vector<bool>(2, !c.untickAll));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportStaysOpen,
    ::testing::Values(StayOpenCase{"NothingTicked", true, std::nullopt, 0, "エクスポートする設定がありません。"},
                      StayOpenCase{"SaveCancelled", false, std::nullopt, 1, nullptr},
                      StayOpenCase{"FolderMissing", false, "no-such-folder/out.vitrprof", 1, "ファイルを作れません。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportDialog, AnUnreadableProfileIsNamedAndLeavesNoNewFile)
{
    ASSERT_TRUE(SaveProfile(store, *Record(1), u"good"));
    // Written straight into the store instead of through SaveProfile, so that the list offers a
    // profile whose data cannot be read. The key is in encoded form, while the list and the
    // message show "bad one".
    ASSERT_TRUE(store.WriteBinary(kProfilesSection, u"bad%20one", std::vector<std::uint8_t>{0x01, 0x02, 0x03}));
    // An export file that reads as valid but holds no profiles, which makes a later change to it
    // easy to see.
    WriteFile("kept.vitrprof", {0x43, 0x01, 0x00, 0x9F});
    for (const char* file : {"new.vitrprof", "kept.vitrprof"}) {
        SCOPED_TRACE(file);
        prompts.messages.clear();
        CExportProfileDialog dialog(store, prompts);
        dialog.open();
        ASSERT_EQ(Texts(dialog), QStringList({"bad one", "good"}));
        prompts.fileNames.push_back(PathText(file));
        ClickOk(dialog);

        EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("bad one 設定を読み取れません。")});
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "new.vitrprof"));
    // A file that was there before is not lost to a failed export.
    CImportProfileItems items;
    EXPECT_EQ(ReadExportFile(temp / "kept.vitrprof", items), CExportFileStatus::Ok);
    // If the readable profile "good" had been written over the old file, it would show up here.
    EXPECT_TRUE(items.empty());
}

TEST_F(ExportDialog, AfterAFileThatCannotBeMadeAnotherCanBeChosen)
{
    ASSERT_TRUE(SaveProfile(store, *Record(1), u"one"));
    CExportProfileDialog dialog(store, prompts);
    dialog.open();
    prompts.fileNames.push_back(PathText("no-such-folder/out.vitrprof"));
    ClickOk(dialog);
    ASSERT_TRUE(dialog.isVisible());
    // The same dialog is used again without touching its ticks, so the second OK must ask for a
    // name anew and export the same choice.
    prompts.fileNames.push_back(PathText("out.vitrprof"));
    ClickOk(dialog);

    EXPECT_FALSE(dialog.isVisible());
    CImportProfileItems items;
    ASSERT_EQ(ReadExportFile(temp / "out.vitrprof", items), CExportFileStatus::Ok);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->name, u"one");
}

}  // namespace
}  // namespace vitrelle::test
