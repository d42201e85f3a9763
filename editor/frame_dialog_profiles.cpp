// The profile controls of the editing dialog: the name field with its list, load, save, delete.
#include "vitrelle_frame_dialog.h"

#include "profile_combo_box.h"
#include "profile_names.h"
#include "profile_store.h"
#include "prompts.h"
#include "settings_store.h"
#include "store_message.h"

#include <QAbstractButton>
#include <QCollator>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

namespace vitrelle {
namespace {

QString Q(std::u16string_view text)
{
    return QString::fromStdU16String(std::u16string(text));
}

}  // namespace

std::u16string CVitrelleFrameDialog::ProfileFieldText() const
{
    const auto* combo = qobject_cast<const QComboBox*>(Control(CFrameId::kProfileName));
    return combo != nullptr ? combo->currentText().toStdU16String() : std::u16string();
}

void CVitrelleFrameDialog::ConnectProfileControls()
{
    auto* combo = qobject_cast<CProfileComboBox*>(Control(CFrameId::kProfileName));
    if (combo == nullptr)
        return;
    // Typed names are the user's: the field never adds them to its list by itself.
    combo->setInsertPolicy(QComboBox::NoInsert);
    connect(combo, &CProfileComboBox::aboutToShowPopup, this, &CVitrelleFrameDialog::OnProfileDropDown);
    connect(combo, &QComboBox::activated, this, &CVitrelleFrameDialog::OnProfileSelected);
    connect(combo, &QComboBox::editTextChanged, this, [this](const QString&) { UpdateProfileButtons(); });
    const std::array<std::pair<int, void (CVitrelleFrameDialog::*)()>, 3> buttons{
        {{CFrameId::kLoadProfile, &CVitrelleFrameDialog::OnLoadProfileClicked},
         {CFrameId::kSaveProfile, &CVitrelleFrameDialog::OnSaveProfileClicked},
         {CFrameId::kDeleteProfile, &CVitrelleFrameDialog::OnDeleteProfileClicked}}};
    for (const auto& [id, handler] : buttons)
        if (auto* button = qobject_cast<QAbstractButton*>(Control(id)))
            connect(button, &QAbstractButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
}

void CVitrelleFrameDialog::OnProfileDropDown()
{
    auto* combo = qobject_cast<QComboBox*>(Control(CFrameId::kProfileName));
    const QString typed = combo->currentText();
    std::vector<std::u16string> names;
    if (context_.store != nullptr)
        EnumProfileNames(*context_.store, names);
    QStringList items{Q(kLastExitEntry)};
    for (const auto& name : names)
        items.append(Q(name));
    // The list is sorted, the last-exit entry taking its place like any name.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), collator);
    {
        const CInternalUpdateAnchor anchor(internalUpdate_);
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(-1);
        combo->setEditText(typed);
    }
}

void CVitrelleFrameDialog::OnProfileSelected(int index)
{
    auto* combo = qobject_cast<QComboBox*>(Control(CFrameId::kProfileName));
    std::optional<std::u16string> name;
    const std::u16string text = index >= 0 ? combo->itemText(index).toStdU16String() : std::u16string();
    if (!text.empty()) {
        if (text != kLastExitEntry) {
            LoadProfile(text);
        } else {
            std::u16string lastName;
            if (context_.store != nullptr)
                ReadLastExitValues(*context_.store, params_, lastName);
            UpdateControlsFromParams();
            name = lastName;
        }
    }
    // After the list has finished with the selection, so that the field ends up with the stored
    // last-exit name and not the entry's text.
    QTimer::singleShot(0, this, [this, name] { SetProfileName(name); });
}

void CVitrelleFrameDialog::SetProfileName(const std::optional<std::u16string>& name)
{
    if (name) {
        const CInternalUpdateAnchor anchor(internalUpdate_);
        if (auto* combo = qobject_cast<QComboBox*>(Control(CFrameId::kProfileName)))
            combo->setEditText(Q(*name));
    }
    UpdateProfileButtons();
}

bool CVitrelleFrameDialog::LoadProfile(const std::u16string& name)
{
    if (context_.store != nullptr && vitrelle::LoadProfile(*context_.store, params_, name)) {
        UpdateControlsFromParams();
        RenderCurrent();
        return true;
    }
    if (context_.prompts != nullptr)
        context_.prompts->ShowMessage(this, QStringLiteral("ロードできませんでした。"));
    return false;
}

void CVitrelleFrameDialog::OnLoadProfileClicked()
{
    const std::u16string text = ProfileFieldText();
    if (!text.empty())
        LoadProfile(text);
}

void CVitrelleFrameDialog::OnSaveProfileClicked()
{
    const std::u16string text = ProfileFieldText();
    CPrompts* prompts = context_.prompts;
    switch (CheckProfileName(text)) {
        case CProfileNameCheck::Empty:
            if (prompts != nullptr)
                prompts->ShowMessage(this, QStringLiteral("設定名欄に入力してください。"));
            return;
        case CProfileNameCheck::Reserved:
            if (prompts != nullptr)
                prompts->ShowMessage(this, QStringLiteral("(で始まる名前は使えません。"));
            return;
        case CProfileNameCheck::Ok:
            break;
    }
    CSettingsStore* store = context_.store;
    if (store != nullptr && ProfileExists(*store, text)) {
        if (prompts == nullptr || prompts->Ask(this, Q(text) + QStringLiteral("を上書きしますか？"),
                                               CPrompts::CQuestion::YesNo) != CPrompts::CAnswer::Yes)
            return;
    }
    CStoreResult saved;
    if (store != nullptr)
        saved = SaveProfile(*store, params_, text);
    else
        saved.failure = CStoreFailure::Failed;  // no store, and so no reason to add
    if (!saved && prompts != nullptr)
        prompts->ShowMessage(this, WithStoreReason(QStringLiteral("セーブに失敗しました。"), saved));
    UpdateProfileButtons();
}

void CVitrelleFrameDialog::OnDeleteProfileClicked()
{
    const std::u16string text = ProfileFieldText();
    CSettingsStore* store = context_.store;
    if (text.empty() || store == nullptr || !ProfileExists(*store, text))
        return;
    if (context_.prompts == nullptr || context_.prompts->Ask(this, Q(text) + QStringLiteral("を削除しますか？"),
                                                             CPrompts::CQuestion::YesNo) != CPrompts::CAnswer::Yes)
        return;
    DeleteProfile(*store, text);
    if (auto* combo = qobject_cast<QComboBox*>(Control(CFrameId::kProfileName)))
        combo->setEditText(QString());
    UpdateProfileButtons();
}

void CVitrelleFrameDialog::UpdateProfileButtons()
{
    const std::u16string text = ProfileFieldText();
    const bool nonEmpty = !text.empty();
    const bool exists = nonEmpty && context_.store != nullptr && ProfileExists(*context_.store, text);
    const std::array<std::pair<int, bool>, 3> states{
        {{CFrameId::kLoadProfile, exists}, {CFrameId::kSaveProfile, nonEmpty}, {CFrameId::kDeleteProfile, exists}}};
    for (const auto& [id, enabled] : states)
        if (QWidget* button = Control(id))
            button->setEnabled(enabled);
}

void CVitrelleFrameDialog::SaveLastExitValues()
{
    if (context_.store != nullptr)
        vitrelle::SaveLastExitValues(*context_.store, params_, ProfileFieldText());
}

}  // namespace vitrelle
