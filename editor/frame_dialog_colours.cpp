// The editing dialog's side of the colour dialogs: which button opens which, and how open dialogs
// follow the record, the style and the preview background.
#include "vitrelle_frame_dialog.h"

#include "color_sample_ctrl.h"
#include "preview_background.h"
#include "vl_select_color_dialog.h"
#include "x_select_color_dialog.h"

#include <QAbstractButton>

namespace vitrelle {
namespace {

// The six colours and fills edited in colour dialogs, in the order open dialogs are brought in
// line: the button and swatch that open each, its title, and the field it edits.
struct CColourKind {
    int button;
    int swatch;  // 0: none
    const char* title;
    CVLBrushInfo CVLParams::*fill;  // fills: edited in place
    ARGB CVLParams::*color;         // plain colours: reported back
    bool32 CVLParams::*alphaAllowed;
    CDecorationGroup group;  // the decoration group whose hiding closes it
};

constexpr std::array<CColourKind, CVitrelleFrameDialog::kColourKinds> kKinds{{
    {CFrameId::kTextColour, CFrameId::kTextSwatch, "文字の色", &CVLParams::textFill, nullptr, nullptr, kGroupText},
    {CFrameId::kOutlineColour, CFrameId::kOutlineSwatch, "輪郭の色", nullptr, &CVLParams::outlineColor,
     &CVLParams::outlineAlphaAllowed, kGroupOutline},
    {CFrameId::kOutline2Colour, CFrameId::kOutline2Swatch, "輪郭2の色", nullptr, &CVLParams::outline2Color,
     &CVLParams::outline2AlphaAllowed, kGroupOutline2},
    {CFrameId::kShadowColour, CFrameId::kShadowSwatch, "影の色", &CVLParams::shadowFill, nullptr, nullptr,
     kGroupShadow},
    {CFrameId::kShadow2Colour, CFrameId::kShadow2Swatch, "影2の色", &CVLParams::shadow2Fill, nullptr, nullptr,
     kGroupShadow2},
    {CFrameId::kCanvasColour, 0, "キャンバスの色", &CVLParams::canvasFill, nullptr, nullptr, kGroupCount},
}};

}  // namespace

void CVitrelleFrameDialog::ConnectColourControls()
{
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        if (auto* button = qobject_cast<QAbstractButton*>(Control(kKinds[i].button)))
            connect(button, &QAbstractButton::clicked, this, [this, i] { OpenColorDialog(i); });
        if (kKinds[i].swatch != 0)
            if (auto* swatch = qobject_cast<CColorSampleCtrl*>(Control(kKinds[i].swatch)))
                connect(swatch, &CColorSampleCtrl::clicked, this, [this, i] { OpenColorDialog(i); });
    }
}

void CVitrelleFrameDialog::OpenColorDialog(std::size_t kind)
{
    const CColourKind& k = kKinds[kind];
    if (CColorDialogBase* open = colourDialogs_[kind]) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    // Parented to the main window, which outlives this dialog; without one they stand alone.
    QWidget* owner = window() != this ? window() : nullptr;
    const QString title = QString::fromUtf8(k.title);
    CColorDialogBase* dialog = nullptr;
    if (k.fill != nullptr) {
        auto* fillDialog = new CVLSelectColorDialog(title, &(params_.*k.fill), context_.prompts, owner);
        connect(fillDialog, &CVLSelectColorDialog::brushChanged, this, [this, k] {
            if (k.swatch != 0)
                if (QWidget* swatch = Control(k.swatch))
                    swatch->update();
            RenderCurrent();
        });
        dialog = fillDialog;
        colourDialogs_[kind] = dialog;
        fillDialog->OpenAndPlace(context_.store, owner);
    } else {
        auto* colourDialog = new CXSelectColorDialog(title, owner);
        connect(colourDialog, &CXSelectColorDialog::colorChanged, this, [this, k](ARGB color) {
            params_.*k.color = color;
            if (QWidget* swatch = Control(k.swatch))
                swatch->update();
            RenderCurrent();
        });
        colourDialog->SetTransparencyAllowed(params_.*k.alphaAllowed != 0);
        colourDialog->SetColor(params_.*k.color);
        dialog = colourDialog;
        colourDialogs_[kind] = dialog;
    }
    connect(dialog, &CColorDialogBase::closed, this, [this, kind] { colourDialogs_[kind] = nullptr; });
    if (context_.previewBackground != nullptr)
        dialog->MakeCheckerBrush(context_.previewBackground->BaseColor(), context_.previewBackground->CellColor());
    if (k.fill == nullptr)
        dialog->OpenAndPlace(context_.store, owner);
    // Some desktops leave a window that merely appears in the background: it asks to be active.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void CVitrelleFrameDialog::SyncColorDialog(std::size_t kind, bool resendColour)
{
    const CColourKind& k = kKinds[kind];
    CColorDialogBase* open = colourDialogs_[kind];
    if (open == nullptr)
        return;
    if (auto* fillDialog = qobject_cast<CVLSelectColorDialog*>(open)) {
        fillDialog->SyncFromBrush();
    } else if (auto* colourDialog = qobject_cast<CXSelectColorDialog*>(open)) {
        colourDialog->SetTransparencyAllowed(params_.*k.alphaAllowed != 0);
        if (resendColour)
            colourDialog->SetColor(params_.*k.color);
    }
}

void CVitrelleFrameDialog::SyncColorDialogs()
{
    for (std::size_t kind = 0; kind < kKinds.size(); ++kind)
        SyncColorDialog(kind, true);
}

void CVitrelleFrameDialog::FollowStyleInColorDialogs(const std::vector<CDecorationGroup>& shown)
{
    // Dialogs of hidden groups close; those of shown groups learn the style's transparency rule.
    // The canvas belongs to no group and is left alone.
    for (std::size_t kind = 0; kind + 1 < kKinds.size(); ++kind) {
        const bool isShown = std::find(shown.begin(), shown.end(), kKinds[kind].group) != shown.end();
        if (!isShown) {
            if (CColorDialogBase* open = colourDialogs_[kind])
                open->close();
        } else {
            SyncColorDialog(kind, false);
        }
    }
}

void CVitrelleFrameDialog::RecolourColorDialogBoards()
{
    if (context_.previewBackground == nullptr)
        return;
    for (CColorDialogBase* open : colourDialogs_)
        if (open != nullptr)
            open->MakeCheckerBrush(context_.previewBackground->BaseColor(), context_.previewBackground->CellColor());
}

void CVitrelleFrameDialog::RepaintColorDialogSamples()
{
    for (CColorDialogBase* open : colourDialogs_)
        if (open != nullptr)
            open->RepaintSample();
}

void CVitrelleFrameDialog::CloseColorDialogs()
{
    for (QPointer<CColorDialogBase>& open : colourDialogs_) {
        if (open != nullptr) {
            // Closing saves the dialog's place; nothing of this dialog is told any more.
            disconnect(open, nullptr, this, nullptr);
            open->close();
        }
        open = nullptr;
    }
}

}  // namespace vitrelle
