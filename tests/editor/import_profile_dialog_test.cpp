// SPDX-License-Identifier: MIT
#include "import_profile_dialog.h"

#include "dialog_builder.h"
#include "editor/profile_dialog_fixture.h"
#include "profile_store.h"
#include "profile_transfer.h"

#include "qt_prompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace vitrelle::test {
namespace {

// Checks the import of profiles from an export file, both on CImportProfileDialog itself (read the
// file, open, press OK) and through ImportProfiles, which first asks for the file and then runs
// the dialog modally. Records are told apart by font size: a test writes numbered records to a
// file and later compares the stored size with FontSize of the expected number. Messages and file
// choices go through the scripted prompts, so a file name has to be queued before ImportProfiles
// is called.
class ImportDialog : public ProfileDialogTest {
protected:
    // Reads the record from the store, past the dialog, and gives nullopt when that fails. The
    // name is the escaped one, so profile "a b" is asked for as a%20b.
    std::optional<float> StoredFontSize(std::u16string_view valueName) const
    {
        CVLParams params;
        std::u16string name;
        std::u16string extrasName;
        if (!ReadParamsFromRegistry(store, params, KeyOf(kProfile, valueName, name),
                                    KeyOf(kProfileExtras, valueName, extrasName))) {
            return std::nullopt;
        }
        return params.fontSize;
    }

    // click() runs directly connected handlers before it returns, so callers can check the result
    // at once.
    static void ClickOk(QDialog* dialog) { FindControl<QPushButton>(dialog, kOkButtonId)->click(); }
};

TEST_F(ImportDialog, MarksNamesThatWouldOverwriteAndWritesOnlyTheTickedOnes)
{
    // Saved under its plain name, while the file below carries a%20b; the import has to see both
    // as the same profile.
    ASSERT_TRUE(SaveProfile(store, *Record(0), u"a b"));
    WriteExportFile("in.vitrprof", {{u"ゆ", 1}, {u"a%20b", 2}, {u"c", 3}});
    CImportProfileDialog dialog(store, prompts);
    ASSERT_TRUE(dialog.ReadExportFile(PathText("in.vitrprof")));
    dialog.open();

    // The rows are sorted, not in file order. A star marks a name already in the store, and a
    // trailing space stands in its place otherwise.
    EXPECT_EQ(Texts(dialog), QStringList({"a b*", "c ", "ゆ "}));
    EXPECT_EQ(Ticks(dialog), std::vector<bool>(3, true));
    SetTicked(dialog, "c ", false);
    ClickOk(&dialog);

    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Record 2 from the file has replaced record 0, which the test saved at the start.
    EXPECT_EQ(StoredFontSize(u"a%20b"), FontSize(2));
    EXPECT_EQ(StoredFontSize(u"ゆ"), FontSize(1));
    EXPECT_EQ(StoredFontSize(u"c"), std::nullopt);
}

TEST_F(ImportDialog, TwoEntriesOfOneNameAreBothWrittenSoTheLaterWins)
{
    WriteExportFile("twice.vitrprof", {{u"d", 1}, {u"e", 2}, {u"d", 3}});
    CImportProfileDialog dialog(store, prompts);
    ASSERT_TRUE(dialog.ReadExportFile(PathText("twice.vitrprof")));
    dialog.open();
    ASSERT_EQ(Texts(dialog), QStringList({"d ", "d ", "e "}));
    // Only the first "d" row stays ticked, yet record 3 ends up stored: a tick counts for the
    // name, so both "d" entries are written, record 1 and then record 3 over it.
    dialog.List()->item(1)->setCheckState(Qt::Unchecked);
    dialog.List()->item(2)->setCheckState(Qt::Unchecked);
    ClickOk(&dialog);

    EXPECT_EQ(StoredFontSize(u"d"), FontSize(3));
    EXPECT_EQ(StoredFontSize(u"e"), std::nullopt);
}

// The import is all of the ticked profiles or none: when the store refuses one, none is written,
// the user is told why and the dialog stays open.
TEST_F(ImportDialog, AProfileTheStoreRefusesLeavesAllOfThemUnwritten)
{
    ASSERT_TRUE(SaveProfile(store, *Record(0), u"a"));
    // One code unit over the limit, 16383 + 1 = 16384, is the shortest name the store refuses.
    const std::u16string tooLong(CSettingsStore::kMaxNameUnits + 1, u'n');
    // The refused entry stands between two good ones, one that would overwrite a profile and one
    // that would add a new one, so a partial import shows in either.
    WriteExportFile("in.vitrprof", {{u"a", 1}, {tooLong, 2}, {u"c", 3}});
    CImportProfileDialog dialog(store, prompts);
    ASSERT_TRUE(dialog.ReadExportFile(PathText("in.vitrprof")));
    dialog.open();
    ClickOk(&dialog);

    EXPECT_EQ(prompts.messages,
              QStringList{QStringLiteral("インポートに失敗しました。\nthe name is too long for the settings store "
                                         "(16384 code units; at most 16383)")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(StoredFontSize(u"a"), FontSize(0)) << "the stored profile keeps its record";
    EXPECT_EQ(StoredFontSize(u"c"), std::nullopt);
    // The count covers the whole section, so a value left under some other name would show too.
    EXPECT_EQ(store.EnumValues(kProfilesSection).size(), 1u);
}

struct RefusedCase {
    const char* name;
    std::vector<std::uint8_t> bytes;  // empty: no file at all
    const char* message;
};

class ImportRefused : public ImportDialog, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ImportRefused, ShowsTheMessageAndNoDialogAndWritesNothing)
{
    const RefusedCase& c = GetParam();
    // Without bytes no file is written, but its name is still chosen below, so the import fails on
    // opening it.
    if (!c.bytes.empty()) {
        WriteFile("in.vitrprof", c.bytes);
    }
    prompts.fileNames.push_back(PathText("in.vitrprof"));
    bool dialogShown = false;
    // The second function is called with a dialog if one appears; here it only records that this
    // happened.
    const int result =
        RunModal([&] { return ImportProfiles(store, prompts, nullptr); }, [&](QDialog*) { dialogShown = true; });

    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(prompts.messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_TRUE(store.EnumValues(kProfilesSection).empty());
}

// A valid entry "a" with a default record, for files that go wrong only after it.
std::vector<std::uint8_t> WithEntryA(std::vector<std::uint8_t> tail)
{
    std::vector<std::pair<std::u16string, const CVLParams*>> entries;
    const CVLParams params;
    // The entry holds a pointer to params, which therefore has to live until WriteExportBytes is
    // done.
    entries.emplace_back(u"a", &params);
    std::vector<std::uint8_t> bytes;
    WriteExportBytes(entries, bytes);
    bytes.pop_back();  // the end mark
    // The tail takes the place of the end mark. An empty tail gives a file that simply stops after
    // the entry.
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// The last two cases carry a valid entry before the fault, so they also show that a good entry is
// not imported from a file that fails later.
INSTANTIATE_TEST_SUITE_P(
    Table, ImportRefused,
    ::testing::Values(RefusedCase{"Missing", {}, "ファイルを開けません。"},
                      RefusedCase{"WrongSignature", {0x44, 0x01, 0x00, 0x9F}, "ファイルを読み取れません。"},
                      RefusedCase{"Version2", {0x43, 0x02, 0x00, 0x9F}, "ファイルを読み取れません。"},
                      RefusedCase{"StrayByteAfterEntry", WithEntryA({0x42}), "ファイルを読み取れません。"},
                      RefusedCase{"TruncatedAfterEntry", WithEntryA({}), "ファイルを読み取れません。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportDialog, AFileWithoutEntriesOpensAnEmptyDialogThatHasNothingToImport)
{
    WriteFile("empty.vitrprof", {0x43, 0x01, 0x00, 0x9F});
    prompts.fileNames.push_back(PathText("empty.vitrprof"));
    // -1 cannot be a row count, so a callback that never ran is not mistaken for an empty list.
    int rows = -1;
    bool stayedOpen = false;
    const int result = RunModal([&] { return ImportProfiles(store, prompts, nullptr); },
                                [&](QDialog* dialog) {
                                    auto* import = qobject_cast<CImportProfileDialog*>(dialog);
                                    ASSERT_NE(import, nullptr);
                                    rows = import->List()->count();
                                    ClickOk(import);
                                    // Noted here, while the dialog is still running, because the
                                    // checks come after ImportProfiles has returned.
                                    stayedOpen = import->isVisible();
                                });

    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("取り込む設定名がありません。")});
    // OK was pressed but did not accept the dialog, so the result is that of a cancelled import.
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(prompts.fileChoices.size(), 1u);
    EXPECT_EQ(prompts.fileChoices.front().initialName, QStringLiteral("*.vitrprof"));
    EXPECT_EQ(prompts.fileChoices.front().filters.front().patterns, QStringLiteral("*.vitrprof"));
}

TEST_F(ImportDialog, NothingTickedStaysOpenAndWritesNothing)
{
    WriteExportFile("in.vitrprof", {{u"a", 1}});
    CImportProfileDialog dialog(store, prompts);
    ASSERT_TRUE(dialog.ReadExportFile(PathText("in.vitrprof")));
    dialog.open();
    // The file has an entry this time, so the message comes from nothing being ticked and not from
    // an empty list.
    FindControl<QPushButton>(&dialog, CProfileCheckListDialog::kUncheckAll)->click();
    ClickOk(&dialog);

    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("取り込む設定名がありません。")});
    EXPECT_EQ(StoredFontSize(u"a"), std::nullopt);
}

TEST_F(ImportDialog, CancelledFileChoiceDoesNothing)
{
    bool dialogShown = false;
    const int result =
        RunModal([&] { return ImportProfiles(store, prompts, nullptr); }, [&](QDialog*) { dialogShown = true; });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(dialogShown);
    // No file name was queued, which stands for cancelling. The question was asked once, and
    // cancelling it brings no message.
    EXPECT_EQ(prompts.fileChoices.size(), 1u);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST(ImportFileDialog, OpensWithTheExportFilesPatternAsTheName)
{
    // Uses the real Qt prompts, since the scripted ones never show a file dialog.
    CQtPrompts prompts;
    QString shownName = QStringLiteral("<no name field>");
    // Has to be set up before ChooseOpenFile, which blocks; the timer then fires inside the event
    // loop of that call.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        // fileNameEdit is the object name of the name field in Qt's own file dialog. If it is not
        // found, the placeholder text stays and shows up in the failure.
        if (const auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            shownName = name->text();
        // Closing comes after the reading; it ends the blocked call, which then returns nullopt as
        // for a cancelled choice.
        modal->close();
    });
    EXPECT_EQ(prompts.ChooseOpenFile(nullptr, ExportFileOpenChoice()), std::nullopt);
    EXPECT_EQ(shownName, QStringLiteral("*.vitrprof"));
}

}  // namespace
}  // namespace vitrelle::test
