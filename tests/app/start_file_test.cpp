// SPDX-License-Identifier: MIT
#include "app/app_test_fixture.h"
#include "dialog_builder.h"
#include "export_file.h"
#include "import_profile_dialog.h"
#include "main_frame.h"
#include "profile_store.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace vitrelle::test {
namespace {

// What the file named on the command line is, and how it is named there.
struct StartFileCase {
    const char* name;
    // Created inside the temporary folder, except for "missing"; the "relative" and "as is" forms
    // also pass this text itself as the argument.
    const char* fileName;
    const char* contents;  // "export": a real export file of the profile "mine"; "folder": a folder;
                           // "missing": nothing; anything else: those bytes
    const char* form;      // "absolute", "relative", "uri" or "as is" (the file name alone, unchanged)
    // Whether the import dialog must open and the profile "mine" must end up in the store.
    bool imports;
    const char* message;  // a part of the message box's text, or nullptr for none
    const char* title;    // the main window's title
};

class StartFile : public AppTest, public ::testing::WithParamInterface<StartFileCase> {
protected:
    void MakeFile(const std::filesystem::path& path, const std::string& contents)
    {
        // Returns before the stream below is opened, because opening it would already create the
        // file.
        if (contents == "missing")
            return;
        if (contents == "folder") {
            std::filesystem::create_directory(path);
            return;
        }
        std::ofstream out(path, std::ios::binary);
        if (contents == "export") {
            CVLParams record;
            record.fontSize = 42.0f;
            const std::pair<std::u16string, const CVLParams*> entries[] = {{u"mine", &record}};
            std::vector<std::uint8_t> bytes;
            // A failure here leaves only MakeFile, not the test that called it.
            ASSERT_TRUE(WriteExportBytes(entries, bytes));
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        } else {
            out << contents;
        }
    }

    // Lets the start-up's deferred work run; an import dialog that opens is read and confirmed.
    std::optional<QStringList> ImportDialogAfterStart()
    {
        // Stays empty when no dialog opened, which callers can tell apart from a dialog with an
        // empty list.
        std::optional<QStringList> listed;
        // A modal dialog runs its own event loop and blocks the caller, so it has to be answered
        // from a timer that fires inside that loop. Capturing by reference works because the
        // events are processed before this function returns.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CImportProfileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            listed.emplace();
            for (int row = 0; row < dialog->List()->count(); ++row)
                listed->append(dialog->List()->item(row)->text());
            // Confirming ends the dialog's loop, so that processEvents() below can return.
            FindControl<QPushButton>(dialog, kOkButtonId)->click();
        });
        // The second pass gives events that are still queued after the first a chance to run.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return listed;
    }
};

TEST_P(StartFile, AnExportFileOpensTheImportAnythingElseIsReportedAndTheProgramStarts)
{
    const StartFileCase& c = GetParam();
    const std::filesystem::path path = temp.Path() / c.fileName;
    MakeFile(path, c.contents);
    const QString absolute = QString::fromStdString(path.string());
    const std::string form(c.form);
    // The absolute path stands unless the form says otherwise, so "missing" and "folder" cases
    // also get a full path by default.
    QString argument = absolute;
    // For "uri" the path is fully encoded: in the FileAddress case the space becomes %20 and the
    // percent sign %25, so start-up must decode the address exactly once to find the file.
    if (form == "relative")
        argument = QString::fromUtf8(c.fileName);
    else if (form == "uri")
        argument = QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded);
    else if (form == "as is")
        argument = QString::fromUtf8(c.fileName);

    // The current folder belongs to the whole process, so it is remembered here and put back after
    // the start to keep later tests unaffected.
    const QString before = QDir::currentPath();
    if (form == "relative") {
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(temp.Path().string())));
    }
    ::testing::internal::CaptureStderr();
    CMainFrame* frame = Start({argument}).MainFrame();
    // Capturing ends right after the start, so the text holds only what start-up wrote and later
    // failure output is not swallowed.
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    // Restored before the deferred import runs, so a relative name has to be resolved during the
    // start itself.
    QDir::setCurrent(before);

    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), QString::fromUtf8(c.title));
    if (c.message != nullptr) {
        // The count is asserted because front() below needs a message to exist.
        ASSERT_EQ(prompts.messages.size(), 1) << prompts.messages.join(u'\n').toStdString();
        EXPECT_TRUE(prompts.messages.front().contains(QString::fromUtf8(c.message)))
            << prompts.messages.front().toStdString();
        // A relative argument must be reported by its absolute path, while an address that is no
        // local file is repeated word for word.
        const QString named = form == "as is" ? argument : absolute;
        EXPECT_TRUE(prompts.messages.front().contains(named)) << "the message names the file";
        // The same problem also goes to standard error, as a line beginning with the program's
        // name and the file.
        EXPECT_NE(stderrText.find("vitrelle: " + named.toStdString() + ": "), std::string::npos) << stderrText;
    } else {
        EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'\n').toStdString();
        EXPECT_EQ(stderrText.find("vitrelle: "), std::string::npos) << stderrText;
    }

    // The dialog opens only once events are processed, so the window, title and message checks
    // above see the program before any import.
    const std::optional<QStringList> listed = ImportDialogAfterStart();
    EXPECT_EQ(listed.has_value(), c.imports);
    CVLParams stored;
    // Loading must also fail in every case without an import, so nothing may slip into the store
    // unconfirmed.
    EXPECT_EQ(LoadProfile(*app->Store(), stored, u"mine"), c.imports);
    if (c.imports) {
        // The dialog's row text ends in a space, although the profile is stored as plain "mine".
        EXPECT_EQ(*listed, QStringList{QStringLiteral("mine ")});
        EXPECT_EQ(stored.fontSize, 42.0f);
    }
}

// The content decides, not the name: backup.bin is imported, while notes.txt is refused although
// it begins with the same letter C as the damaged export, so that letter alone is not enough. The
// web address is never created on disk, and its message differs from the one for a missing file.
INSTANTIATE_TEST_SUITE_P(
    Table, StartFile,
    ::testing::Values(
        StartFileCase{"ExportFile", "in.vitrprof", "export", "absolute", true, nullptr, "無題 - ヴィトレル"},
        StartFileCase{"RelativePath", "in.vitrprof", "export", "relative", true, nullptr, "無題 - ヴィトレル"},
        StartFileCase{"FileAddress", "設定 100%.vitrprof", "export", "uri", true, nullptr, "無題 - ヴィトレル"},
        StartFileCase{"ExportFileUnderAnotherName", "backup.bin", "export", "absolute", true, nullptr,
                      "無題 - ヴィトレル"},
        StartFileCase{"Missing", "gone.vitrprof", "missing", "absolute", false, "ファイルが見つかりません。",
                      "無題 - ヴィトレル"},
        StartFileCase{"MissingRelative", "gone.vitrprof", "missing", "relative", false, "ファイルが見つかりません。",
                      "無題 - ヴィトレル"},
        StartFileCase{"Folder", "profiles.vitrprof", "folder", "absolute", false, "フォルダーは開けません。",
                      "無題 - ヴィトレル"},
        StartFileCase{"TextFile", "notes.txt", "Charlie was here\n", "absolute", false,
                      "設定エクスポートファイル(*.vitrprof)として読み取れません。", "無題 - ヴィトレル"},
        // The signature and half the version, then nothing: a damaged export file.
        StartFileCase{"DamagedExport", "broken.vitrprof", "C\x01", "absolute", false,
                      "設定エクスポートファイル(*.vitrprof)として読み取れません。", "無題 - ヴィトレル"},
        StartFileCase{"WebAddress", "https://example.com/in.vitrprof", "missing", "as is", false,
                      "この場所のファイルは開けません。", "無題 - ヴィトレル"},
        // A saved image names the document, as it always did: nothing is read from it.
        StartFileCase{"SavedImage", "e.png", "png", "absolute", false, nullptr, "e.png - ヴィトレル"}),
    [](const auto& info) { return std::string(info.param.name); });

// Shares the fixture with the table above but has no parameter, so GetParam() must not be called
// here.
TEST_F(StartFile, EveryUnusableFileIsNamedInOneMessageAndTheUsableOnesStillWork)
{
    const std::filesystem::path first = temp.Path() / "gone.vitrprof";
    const std::filesystem::path folder = temp.Path() / "folder";
    const std::filesystem::path profiles = temp.Path() / "in.vitrprof";
    MakeFile(folder, "folder");
    MakeFile(profiles, "export");
    // The usable file comes last, after two failures, so the start must go through all arguments
    // instead of stopping at the first bad one.
    Start({QString::fromStdString(first.string()), QString::fromStdString(folder.string()),
           QString::fromStdString(profiles.string())});
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages.front().contains(QString::fromStdString(first.string())));
    EXPECT_TRUE(prompts.messages.front().contains(QString::fromStdString(folder.string())));
    // Also fails when no dialog opened, because an empty optional equals no list.
    EXPECT_EQ(ImportDialogAfterStart(), QStringList{QStringLiteral("mine ")});
}

}  // namespace
}  // namespace vitrelle::test
