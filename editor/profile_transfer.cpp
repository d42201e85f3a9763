// SPDX-License-Identifier: MIT
#include "profile_transfer.h"

#include "export_profile_dialog.h"
#include "import_profile_dialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QString>

#include <optional>

namespace vitrelle {

namespace {

// Connects the export and import commands to their dialogs. Both file choices share one set of
// filters and differ only in the initial name. Import first obtains a path, then reads the file,
// and shows its dialog only if both steps succeed; a path that is already known enters at the
// second step.
CFileChoice ExportFileChoice(const QString& initialName)
{
    return CFileChoice{
        {{QCoreApplication::translate("CProfileCheckListDialog", "設定エクスポートファイル(*.vitrprof)"),
          QStringLiteral("*.vitrprof")},
         {QCoreApplication::translate("CProfileCheckListDialog", "すべてのファイル(*.*)"), QStringLiteral("*")}},
        initialName,
        QStringLiteral("vitrprof")};
}

}  // namespace

CFileChoice ExportFileSaveChoice()
{
    return ExportFileChoice(QCoreApplication::translate("CProfileCheckListDialog", "ヴィトレル設定.vitrprof"));
}

CFileChoice ExportFileOpenChoice()
{
    return ExportFileChoice(QStringLiteral("*.vitrprof"));
}

int ExportProfiles(CSettingsStore& store, CPrompts& prompts, QWidget* parent)
{
    // The dialog lives on the stack: exec blocks until it closes, and it is destroyed on return.
    CExportProfileDialog dialog(store, prompts, parent);
    return dialog.exec();
}

int ImportProfiles(CSettingsStore& store, CPrompts& prompts, QWidget* parent)
{
    const std::optional<QString> path = prompts.ChooseOpenFile(parent, ExportFileOpenChoice());
    // Without a path no dialog is created, and the caller gets the same result as from a cancelled
    // one.
    if (!path) {
        return QDialog::Rejected;
    }
    return ImportProfilesFromFile(store, prompts, parent, *path);
}

int ImportProfilesFromFile(CSettingsStore& store, CPrompts& prompts, QWidget* parent, const QString& path)
{
    CImportProfileDialog dialog(store, prompts, parent);
    // ReadExportFile has already told the user about a failure, so no second message is shown
    // here.
    if (!dialog.ReadExportFile(path)) {
        return QDialog::Rejected;
    }
    return dialog.exec();
}

}  // namespace vitrelle
