// SPDX-License-Identifier: MIT
#include "frame_dialog_profiles.h"

#include "frame_dialog_binding.h"
#include "fonts.h"
#include "profile_combo_box.h"
#include "profile_names.h"
#include "profile_store.h"
#include "prompts.h"
#include "settings_store.h"
#include "store_message.h"
#include "text/utf.h"
#include "vitrelle_frame_dialog.h"

#include <QCoreApplication>
#include <QAbstractButton>
#include <QCollator>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>

namespace vitrelle {
namespace {

// The list's entry for the values of the last exit, kLastExitEntry in the user's language.
QString LastExitEntryText()
{
    // Keeps named sets of values in the settings store and moves them to and from the dialog's
    // record. The editable combo box is the centre: its text names the profile that the load, save
    // and delete buttons act on, and its list is read from the store again when it drops down.
    // Loading fills the record first and then refreshes the controls from it. The values of the
    // last exit are a special list entry, recognised by its text, and bring back the name that was
    // in the field.
    return QCoreApplication::translate("CVitrelleFrameDialog", "(前回終了時の値)");
}

QString Q(std::u16string_view text)
{
    return QString::fromStdU16String(std::u16string(text));
}

}  // namespace

std::u16string CFrameDialogProfiles::FieldText() const
{
    const auto* combo = qobject_cast<const QComboBox*>(dialog_.Control(CFrameId::kProfileName));
    return combo != nullptr ? combo->currentText().toStdU16String() : std::u16string();
}

void CFrameDialogProfiles::Connect()
{
    auto* combo = qobject_cast<CProfileComboBox*>(dialog_.Control(CFrameId::kProfileName));
    if (combo == nullptr)
        return;
    // Typed names are the user's: the field never adds them to its list by itself.
    combo->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(combo, &CProfileComboBox::aboutToShowPopup, &dialog_, [this] { OnDropDown(); });
    // activated comes from the user's choice only, not from index changes made in code, so
    // rebuilding the list in OnDropDown does not load anything.
    QObject::connect(combo, &QComboBox::activated, &dialog_, [this](int index) { OnSelected(index); });
    QObject::connect(combo, &QComboBox::editTextChanged, &dialog_, [this](const QString&) { UpdateButtons(); });
    const std::array<std::pair<int, void (CFrameDialogProfiles::*)()>, 3> buttons{
        {{CFrameId::kLoadProfile, &CFrameDialogProfiles::OnLoadClicked},
         {CFrameId::kSaveProfile, &CFrameDialogProfiles::OnSaveClicked},
         {CFrameId::kDeleteProfile, &CFrameDialogProfiles::OnDeleteClicked}}};
    // The handler is copied into the lambda, because the table and the loop variable are gone by
    // the time a button is clicked.
    for (const auto& [id, handler] : buttons)
        if (auto* button = qobject_cast<QAbstractButton*>(dialog_.Control(id)))
            QObject::connect(button, &QAbstractButton::clicked, &dialog_,
                             [this, handler = handler] { (this->*handler)(); });
}

void CFrameDialogProfiles::OnDropDown()
{
    auto* combo = qobject_cast<QComboBox*>(dialog_.Control(CFrameId::kProfileName));
    // Saved first, as clearing the list and resetting its index would lose what the user has
    // typed.
    const QString typed = combo->currentText();
    std::vector<std::u16string> names;
    if (CSettingsStore* store = dialog_.Context().store)
        EnumProfileNames(*store, names);
    QStringList items{LastExitEntryText()};
    for (const auto& name : names)
        items.append(Q(name));
    // The list is sorted, the last-exit entry taking its place like any name.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that differ only in case compare equal here; the stable sort leaves them in the order
    // the store gave.
    std::stable_sort(items.begin(), items.end(), collator);
    {
        const CInternalUpdateAnchor quiet = dialog_.QuietUpdate();
        combo->clear();
        combo->addItems(items);
        // Adding to an empty combo box can select the first item, so the selection is taken away
        // again. This also changes the edit text, which is why the typed text goes in last.
        combo->setCurrentIndex(-1);
        combo->setEditText(typed);
    }
}

void CFrameDialogProfiles::OnSelected(int index)
{
    auto* combo = qobject_cast<QComboBox*>(dialog_.Control(CFrameId::kProfileName));
    std::optional<std::u16string> name;
    // A negative index gives an empty text: nothing is loaded, but SetName still refreshes the
    // buttons.
    const std::u16string text = index >= 0 ? combo->itemText(index).toStdU16String() : std::u16string();
    if (!text.empty()) {
        if (combo->itemText(index) != LastExitEntryText()) {
            Load(text);
        } else {
            std::u16string lastName;
            if (CSettingsStore* store = dialog_.Context().store)
                ReadLastExitValues(*store, dialog_.Params(), lastName);
            dialog_.UpdateControlsFromParams();
            // For a profile, name stays unset and SetName leaves the field alone. For the last
            // exit it is set even when empty, which clears the field.
            name = lastName;
        }
    }
    // After the list has finished with the selection, so that the field ends up with the stored
    // last-exit name and not the entry's text.
    QTimer::singleShot(0, &dialog_, [this, name] { SetName(name); });
}

void CFrameDialogProfiles::SetName(const std::optional<std::u16string>& name)
{
    if (name) {
        const CInternalUpdateAnchor quiet = dialog_.QuietUpdate();
        if (auto* combo = qobject_cast<QComboBox*>(dialog_.Control(CFrameId::kProfileName)))
            combo->setEditText(Q(*name));
    }
    UpdateButtons();
}

bool CFrameDialogProfiles::Load(const std::u16string& name)
{
    CSettingsStore* store = dialog_.Context().store;
    // The record is filled first, because the controls are then set from it. Having no store
    // counts as a failed load and gives the same message.
    if (store != nullptr && LoadProfile(*store, dialog_.Params(), name)) {
        dialog_.UpdateControlsFromParams();
        dialog_.RenderCurrent();
        return true;
    }
    if (CPrompts* prompts = dialog_.Context().prompts)
        prompts->ShowMessage(&dialog_, QCoreApplication::translate("CVitrelleFrameDialog", "ロードできませんでした。"));
    return false;
}

void CFrameDialogProfiles::OnLoadClicked()
{
    const std::u16string text = FieldText();
    if (!text.empty())
        Load(text);
}

void CFrameDialogProfiles::OnSaveClicked()
{
    const std::u16string text = FieldText();
    CPrompts* prompts = dialog_.Context().prompts;
    switch (CheckProfileName(text)) {
        case CProfileNameCheck::Empty:
            if (prompts != nullptr)
                prompts->ShowMessage(
                    &dialog_, QCoreApplication::translate("CVitrelleFrameDialog", "設定名欄に入力してください。"));
            return;
        case CProfileNameCheck::Reserved:
            if (prompts != nullptr)
                prompts->ShowMessage(
                    &dialog_, QCoreApplication::translate("CVitrelleFrameDialog", "(で始まる名前は使えません。"));
            return;
        case CProfileNameCheck::Ok:
            break;
    }
    CSettingsStore* store = dialog_.Context().store;
    if (store != nullptr && ProfileExists(*store, text)) {
        // An existing profile is replaced only on a clear yes, so without prompts it is left
        // alone; a new name is saved even then.
        if (prompts == nullptr ||
            prompts->Ask(&dialog_,
                         QCoreApplication::translate("CVitrelleFrameDialog", "%1を上書きしますか？").arg(Q(text)),
                         CPrompts::CQuestion::YesNo) != CPrompts::CAnswer::Yes)
            return;
    }
    CStoreResult saved;
    if (store != nullptr)
        saved = SaveProfile(*store, dialog_.Params(), text);
    else
        saved.failure = CStoreFailure::Failed;  // no store, and so no reason to add
    if (!saved && prompts != nullptr)
        prompts->ShowMessage(
            &dialog_,
            WithStoreReason(QCoreApplication::translate("CVitrelleFrameDialog", "セーブに失敗しました。"), saved));
    // Saving leaves the field's text as it is, so editTextChanged does not fire and the buttons
    // have to be refreshed here.
    UpdateButtons();
}

void CFrameDialogProfiles::OnDeleteClicked()
{
    const std::u16string text = FieldText();
    CSettingsStore* store = dialog_.Context().store;
    if (text.empty() || store == nullptr || !ProfileExists(*store, text))
        return;
    CPrompts* prompts = dialog_.Context().prompts;
    if (prompts == nullptr ||
        prompts->Ask(&dialog_, QCoreApplication::translate("CVitrelleFrameDialog", "%1を削除しますか？").arg(Q(text)),
                     CPrompts::CQuestion::YesNo) != CPrompts::CAnswer::Yes)
        return;
    DeleteProfile(*store, text);
    // Only the field is cleared; the list drops the name when OnDropDown next rebuilds it.
    if (auto* combo = qobject_cast<QComboBox*>(dialog_.Control(CFrameId::kProfileName)))
        combo->setEditText(QString());
    UpdateButtons();
}

void CFrameDialogProfiles::UpdateButtons()
{
    const std::u16string text = FieldText();
    CSettingsStore* store = dialog_.Context().store;
    const bool named = !text.empty();
    // An empty field gives false and false, a new name true and false, a saved one true and true.
    const bool stored = named && store != nullptr && ProfileExists(*store, text);
    dialog_.Binding().SetProfileState(named, stored);
}

void CFrameDialogProfiles::SaveLastExitValues()
{
    // The qualification reaches the free function, which this member's name hides. The field's
    // text is handed over as it stands, even if it names no saved profile.
    if (CSettingsStore* store = dialog_.Context().store)
        vitrelle::SaveLastExitValues(*store, dialog_.Params(), FieldText());
}

void CFrameDialogProfiles::StartNewRecord()
{
    const CSettingsStore* store = dialog_.Context().store;
    if (store != nullptr && HasLastExitValues(*store))
        return;
    CVLParams& params = dialog_.Params();
    const CVLFamilyChoice choice = ResolveFamily(ToUtf8(params.fontName));
    // The font name changes only when another family was substituted and its name converts from
    // UTF-8; otherwise it stays.
    if (const auto family = FromUtf8(choice.family); family && choice.substituted)
        params.fontName = *family;
}

}  // namespace vitrelle
