// SPDX-License-Identifier: MIT
#include "x_select_color_dialog.h"

#include "color_dialog_templates.h"
#include "color_value_editor.h"
#include "x_color_sample_ctrl.h"

namespace vitrelle {

namespace {

// Holds one colour and keeps two views of it in step, the value editor and the sample. A colour
// set by the host goes through Refresh to both views without a signal. An edit comes back through
// ApplyColor, which updates the sample and emits colorChanged.
constexpr int kOpacityControls[] = {kIdOpacityLabel, kIdOpacityTrackbar, kIdAlphaLabel, kIdAlphaEdit};

}  // namespace

CXSelectColorDialog::CXSelectColorDialog(const QString& title, QWidget* parent)
    : CColorDialogBase(
          title, kPlainColorDialogTemplate, [](QWidget* host) { return new CXColorSampleCtrl(host); }, parent)
{
    MakeCheckerBrush(0xFFFFFFFF, 0xFF000000);
    connect(Editor(), &CColorValueEditor::colorEdited, this, &CXSelectColorDialog::ApplyColor);
    UpdateOpacityControls();
    Refresh();
}

CXColorSampleCtrl* CXSelectColorDialog::Sample() const
{
    // The cast holds because the factory given to the base constructor makes a CXColorSampleCtrl.
    return static_cast<CXColorSampleCtrl*>(SampleBase());
}

void CXSelectColorDialog::SetTransparencyAllowed(bool allowed)
{
    transparencyAllowed_ = allowed;
    Editor()->SetTransparencyAllowed(allowed);
    UpdateOpacityControls();
}

void CXSelectColorDialog::SetColor(ARGB color)
{
    color_ = color;
    Refresh();
}

void CXSelectColorDialog::UpdateOpacityControls()
{
    for (int id : kOpacityControls) {
        ShowControl(id, transparencyAllowed_);
    }
}

void CXSelectColorDialog::Refresh()
{
    Editor()->Show(color_);
    Sample()->SetColor(color_);
}

void CXSelectColorDialog::ApplyColor()
{
    color_ = Editor()->Color();
    Sample()->SetColor(color_);
    // lastSent_ starts empty, so the first edit is reported whatever its colour.
    if (lastSent_ == color_) {
        return;
    }
    // Stored before the emit, so a slot that leads back here with the same colour sends nothing.
    lastSent_ = color_;
    emit colorChanged(color_);
}

}  // namespace vitrelle
