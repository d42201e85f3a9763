// SPDX-License-Identifier: MIT
#include "export_profile_dialog.h"

#include "export_file.h"
#include "profile_store.h"
#include "profile_transfer.h"
#include "prompts.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <filesystem>
#include <optional>

namespace vitrelle {

namespace {

// Lets the user tick stored profiles and writes the ticked ones to a single file. The constructor
// fills the list from the store. accept() then goes through its steps in order: collect the ticks,
// ask for a file, export, and judge the outcome. Each early return skips the base accept(), so the
// dialog stays open with its ticks for another try.
constexpr auto kControls = CProfileCheckListDialog::Controls(
    QT_TRANSLATE_NOOP("CProfileCheckListDialog", "エクスポートする設定名にチェックをつけてください。"), 16,
    QT_TRANSLATE_NOOP("CProfileCheckListDialog", "出力ファイルを指定"));

constexpr CDialogTemplate kTemplate{327,
                                    QT_TRANSLATE_NOOP("CProfileCheckListDialog", "設定のエクスポート"),
                                    "MS Shell Dlg",
                                    8,
                                    CProfileCheckListDialog::kWidth,
                                    CProfileCheckListDialog::kHeight,
                                    kControls,
                                    "CProfileCheckListDialog"};

}  // namespace

CExportProfileDialog::CExportProfileDialog(CSettingsStore& store, CPrompts& prompts, QWidget* parent)
    : CProfileCheckListDialog(kTemplate, store, prompts, parent)
{
    std::vector<std::u16string> names;
    EnumProfileNames(store_, names);
    AddCheckedItems(names);
}

void CExportProfileDialog::accept()
{
    const std::vector<std::u16string> names = CheckedTexts();
    // Tested before the file chooser opens, so the user is not asked for a file when there is
    // nothing to write.
    if (names.empty()) {
        prompts_.ShowMessage(
            this, QCoreApplication::translate("CProfileCheckListDialog", "エクスポートする設定がありません。"));
        return;
    }
    const std::optional<QString> path = prompts_.ChooseSaveFile(this, ExportFileSaveChoice());
    // No path means that the user gave up choosing; the dialog stays without a message.
    if (!path) {
        return;
    }
    const CExportOutcome outcome =
        ExportProfilesToFile(store_, names, std::filesystem::path(QFile::encodeName(*path).toStdString()));
    switch (outcome.kind) {
        case CExportOutcome::Kind::CannotCreate:
            // The user may choose another file.
            prompts_.ShowMessage(this,
                                 QCoreApplication::translate("CProfileCheckListDialog", "ファイルを作れません。"));
            return;
        // Unlike a file that can't be created, an unreadable profile does not keep the dialog
        // open: the message names the profile and the break leads on to the base accept().
        case CExportOutcome::Kind::ProfileUnreadable:
            prompts_.ShowMessage(this,
                                 QCoreApplication::translate("CProfileCheckListDialog", "%1 設定を読み取れません。")
                                     .arg(QString::fromStdU16String(outcome.failedName)));
            break;
        case CExportOutcome::Kind::Written:
            break;
    }
    CProfileCheckListDialog::accept();
}

}  // namespace vitrelle
