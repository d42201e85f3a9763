// SPDX-License-Identifier: MIT
#include "import_profile_dialog.h"

#include "profile_store.h"
#include "prompts.h"
#include "store_message.h"

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>

#include <algorithm>
#include <filesystem>

namespace vitrelle {

namespace {

// Lets the user choose profiles from an export file and writes the ticked ones to the settings
// store. ReadExportFile() has to succeed first: it fills items_ and lists their display texts.
// accept() then passes the ticked texts, together with items_, to ImportProfileItems(). The prompt
// built here explains that a name marked with * overwrites a stored profile.
constexpr auto kControls = CProfileCheckListDialog::Controls(
    QT_TRANSLATE_NOOP("CProfileCheckListDialog",
                      "インポートする設定名にチェックをつけてください。\n\n*"
                      "がついている設定名はインポートすると既存の設定が上書きされます。"),
    36, QT_TRANSLATE_NOOP("CProfileCheckListDialog", "インポート"));

constexpr CDialogTemplate kTemplate{328,
                                    QT_TRANSLATE_NOOP("CProfileCheckListDialog", "設定のインポート"),
                                    "MS Shell Dlg",
                                    8,
                                    CProfileCheckListDialog::kWidth,
                                    CProfileCheckListDialog::kHeight,
                                    kControls,
                                    "CProfileCheckListDialog"};

}  // namespace

CImportProfileDialog::CImportProfileDialog(CSettingsStore& store, CPrompts& prompts, QWidget* parent)
    : CProfileCheckListDialog(kTemplate, store, prompts, parent)
{
}

// False means the user has already been told why, so the caller need not report it again.
bool CImportProfileDialog::ReadExportFile(const QString& path)
{
    // Cleared before reading, so a failed read leaves no rows from an earlier file.
    List()->clear();
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // free function.
    switch (vitrelle::ReadExportFile(file, store_, items_)) {
        case CExportFileStatus::CannotOpen:
        case CExportFileStatus::NotAFile:
            prompts_.ShowMessage(parentWidget(),
                                 QCoreApplication::translate("CProfileCheckListDialog", "ファイルを開けません。"));
            return false;
        case CExportFileStatus::TooLarge:
        case CExportFileStatus::Malformed:
            prompts_.ShowMessage(parentWidget(),
                                 QCoreApplication::translate("CProfileCheckListDialog", "ファイルを読み取れません。"));
            return false;
        case CExportFileStatus::Ok:
            break;
    }
    std::vector<std::u16string> texts;
    texts.reserve(items_.size());
    // A file without profiles still counts as read; accept() then reports that nothing is chosen.
    for (const auto& item : items_) {
        texts.push_back(item->DisplayText());
    }
    AddCheckedItems(texts);
    return true;
}

void CImportProfileDialog::accept()
{
    const std::vector<std::u16string> chosen = CheckedTexts();
    if (chosen.empty()) {
        prompts_.ShowMessage(this,
                             QCoreApplication::translate("CProfileCheckListDialog", "取り込む設定名がありません。"));
        return;
    }
    // All the ticked profiles or none: when the store refuses one, it is left as it was and the
    // dialog stays open.
    if (const CStoreResult written = ImportProfileItems(store_, items_, chosen); !written) {
        prompts_.ShowMessage(
            this, WithStoreReason(QCoreApplication::translate("CProfileCheckListDialog", "インポートに失敗しました。"),
                                  written));
        return;
    }
    // Reached only after the store took the import; the earlier returns keep the dialog open for
    // another try.
    CProfileCheckListDialog::accept();
}

}  // namespace vitrelle
