// SPDX-License-Identifier: MIT
#pragma once

#include "preview_background.h"
#include "settings_store.h"
#include "support/scripted_prompts.h"
#include "support/temp_folder.h"
#include "vitrelle_frame_dialog.h"
#include "vl_ctrl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace vitrelle::test {

// A fully initialised editing dialog on a real store in a temporary folder, with scripted prompts.
class FrameDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        background.SetMode(1);
        dialog = std::make_unique<CVitrelleFrameDialog>(CEditorContext{&store, &prompts, &background});
        dialog->InitDialog();
        dialog->resize(dialog->size());
    }

    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(dialog->Control(id)); }
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(dialog->Control(id)); }
    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(dialog->Control(id)); }
    QLabel* Label(int id) const { return qobject_cast<QLabel*>(dialog->Control(id)); }
    QPlainTextEdit* TextBox() const { return qobject_cast<QPlainTextEdit*>(dialog->Control(CFrameId::kText)); }
    CVLParams& Params() { return dialog->Params(); }
    // The preview's image once the render of the current settings is done.
    std::shared_ptr<CVLBitmap> Image() const
    {
        dialog->FinishRendering();
        return dialog->PreviewControl()->Image();
    }

    // Chooses an item as the user would: the selection and its activation.
    void Choose(int id, int index)
    {
        QComboBox* combo = Combo(id);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void Type(int id, const QString& text) { Edit(id)->setText(text); }
    void TypeText(const QString& text) { TextBox()->setPlainText(text); }

    CTempFolder temp{"vitrelle-editor"};
    CSettingsStore store{temp / "store"};
    CScriptedPrompts prompts;
    CPreviewBackground background;
    std::unique_ptr<CVitrelleFrameDialog> dialog;
};

}  // namespace vitrelle::test
