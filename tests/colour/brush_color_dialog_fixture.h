// SPDX-License-Identifier: MIT
#pragma once

#include "brush_info.h"
#include "colour/colour_dialog_support.h"
#include "params.h"
#include "support/scripted_prompts.h"
#include "support/temp_folder.h"
#include "vl_select_color_dialog.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace vitrelle::test {

// A brush colour dialog on one fill of a real record, with what it reported to its host.
class BrushColorDialogTest : public ::testing::Test {
protected:
    // Opens the dialog on `fill` and makes it the active window.
    CVLSelectColorDialog* Open(CVLBrushInfo& fill, const QString& title = QStringLiteral("文字の色"))
    {
        dialog = new CVLSelectColorDialog(title, &fill, &prompts);
        QObject::connect(dialog, &CVLSelectColorDialog::brushChanged, [this, &fill] {
            // What the host would render from: the fill as it is when the report arrives.
            reported.push_back(CopyOf(fill));
        });
        QObject::connect(dialog, &CColorDialogBase::closed, [this] { ++closings; });
        ShowActive(dialog);
        return dialog;
    }

    void TearDown() override
    {
        if (dialog) {
            dialog->close();
        }
        RunDeferredDeletes();
    }

    static CVLBrushInfo CopyOf(const CVLBrushInfo& fill)
    {
        CVLBrushInfo copy(nullptr, fill.lineResizeAvailable != 0);
        copy.CopyFrom(fill);
        return copy;
    }

    bool Shown(int id) const
    {
        const QWidget* control = FindControl(dialog, id);
        return control != nullptr && control->isVisible() && control->isEnabled();
    }

    CVLParams params;
    CScriptedPrompts prompts;
    CTempFolder folder{"vitrelle-brush-dialog"};
    QPointer<CVLSelectColorDialog> dialog;
    std::vector<CVLBrushInfo> reported;
    int closings = 0;
};

}  // namespace vitrelle::test
