// SPDX-License-Identifier: MIT
#pragma once

#include "dialog_template.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QListWidget;

namespace vitrelle {

class CPrompts;
class CSettingsStore;

// What the profile export and import dialogs share: a sorted check list of profile names,
// buttons that tick or untick them all, OK and Cancel.
class CProfileCheckListDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kProfileList = 1145;
    static constexpr int kCheckAll = 1146;
    static constexpr int kUncheckAll = 1147;
    static constexpr int kWidth = 333;
    static constexpr int kHeight = 180;

    // Both dialogs place their controls alike; only the explanation, its height and OK's text differ.
    static constexpr std::array<CDialogControl, 6> Controls(const char* explanation, int explanationHeight,
                                                            const char* okText)
    {
        using K = CDialogControlKind;
        return {{
            {kProfileList, K::OwnerDrawStatic, "", 12, 16, 124, 132, kStyleSorted | kStyleVScroll | kStyleTabStop},
            {kNoControlId, K::Label, explanation, 152, 16, 168, explanationHeight},
            {kCheckAll, K::PushButton, QT_TRANSLATE_NOOP("CProfileCheckListDialog", "すべてチェック"), 152, 56, 50, 14,
             kStyleTabStop},
            {kUncheckAll, K::PushButton, QT_TRANSLATE_NOOP("CProfileCheckListDialog", "すべて外す"), 152, 76, 50, 14,
             kStyleTabStop},
            {kOkButtonId, K::PushButton, okText, 16, 156, 120, 14, kStyleDefaultButton | kStyleTabStop},
            {kCancelButtonId, K::PushButton, QT_TRANSLATE_NOOP("CProfileCheckListDialog", "キャンセル"), 148, 156, 50,
             14, kStyleTabStop},
        }};
    }

    QListWidget* List() const { return list_; }
    // The texts of the ticked items, in the order the list shows them.
    std::vector<std::u16string> CheckedTexts() const;
    // Adds the texts to the list, which sorts them, each one ticked.
    void AddCheckedItems(const std::vector<std::u16string>& texts);

public slots:
    void SetAllChecked(bool checked);

protected:
    CProfileCheckListDialog(const CDialogTemplate& dialogTemplate, CSettingsStore& store, CPrompts& prompts,
                            QWidget* parent);

    CSettingsStore& store_;
    CPrompts& prompts_;

private:
    QListWidget* list_ = nullptr;
};

}  // namespace vitrelle
