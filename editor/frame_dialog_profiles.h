// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace vitrelle {

class CVitrelleFrameDialog;

// The editing dialog's profile controls: the name field with its list of stored profiles and
// the last-exit entry, and the load, save and delete buttons.
class CFrameDialogProfiles {
public:
    explicit CFrameDialogProfiles(CVitrelleFrameDialog& dialog) : dialog_(dialog) {}

    // Connects the name field and the three buttons.
    void Connect();
    // Loads a stored profile into the record and shows it; says so when it cannot.
    bool Load(const std::u16string& name);
    // Tells the enabling rules whether the field names a profile, and whether it is stored.
    void UpdateButtons();
    // Stores the record and the field's name as the last-exit values.
    void SaveLastExitValues();
    // On a first start (no last-exit record stored), gives the record a family that is installed
    // in place of a missing default one. Any stored values leave the record as it is.
    void StartNewRecord();

private:
    void OnDropDown();
    void OnSelected(int index);
    void SetName(const std::optional<std::u16string>& name);
    void OnLoadClicked();
    void OnSaveClicked();
    void OnDeleteClicked();
    std::u16string FieldText() const;

    CVitrelleFrameDialog& dialog_;
};

}  // namespace vitrelle
