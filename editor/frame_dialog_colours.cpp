// SPDX-License-Identifier: MIT
#include "frame_dialog_colours.h"

#include "color_sample_ctrl.h"
#include "preview_background.h"
#include "vitrelle_frame_dialog.h"
#include "vl_select_color_dialog.h"
#include "x_select_color_dialog.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include <algorithm>

namespace vitrelle {
namespace {

// The colours and fills edited in colour windows, in the order open windows are brought in
// line: the button and swatch that open each, its title, and the field it edits.
struct CColourKind {
    int button;
    int swatch;  // kNoControlId: none
    const char* title;
    // Decides the row's type: when it is null, color and alphaAllowed must both be set, because
    // they are called without a test.
    CVLBrushInfo CVLParams::*fill;        // fills: edited in place
    // A function rather than a member pointer, since a member pointer of CVLParams cannot reach
    // the glow colour inside `extra`.
    ARGB* (*color)(CVLParams&);           // plain colours: reported back
    bool32* (*alphaAllowed)(CVLParams&);  // whether the plain colour may be translucent
    CDecorationGroup group;               // the decoration group whose hiding closes it; kGroupCount: none
};

// A glow may always be translucent.
bool32 glowAlphaAllowed = 1;

// A row's position is the kind passed to Open and Sync and the index of its window in windows_, so
// the three must keep the same order. The canvas and the glow carry kGroupCount and so stay open
// whatever the style.
constexpr std::array<CColourKind, CFrameDialogColours::kKinds> kColourKinds{{
    {CFrameId::kTextColour, CFrameId::kTextSwatch, QT_TRANSLATE_NOOP("CFrameDialogColours", "文字の色"),
     &CVLParams::textFill, nullptr, nullptr, kGroupText},
    {CFrameId::kOutlineColour, CFrameId::kOutlineSwatch, QT_TRANSLATE_NOOP("CFrameDialogColours", "輪郭の色"), nullptr,
     [](CVLParams& p) { return &p.outlineColor; }, [](CVLParams& p) { return &p.outlineAlphaAllowed; }, kGroupOutline},
    {CFrameId::kOutline2Colour, CFrameId::kOutline2Swatch, QT_TRANSLATE_NOOP("CFrameDialogColours", "輪郭2の色"),
     nullptr, [](CVLParams& p) { return &p.outline2Color; }, [](CVLParams& p) { return &p.outline2AlphaAllowed; },
     kGroupOutline2},
    {CFrameId::kShadowColour, CFrameId::kShadowSwatch, QT_TRANSLATE_NOOP("CFrameDialogColours", "影の色"),
     &CVLParams::shadowFill, nullptr, nullptr, kGroupShadow},
    {CFrameId::kShadow2Colour, CFrameId::kShadow2Swatch, QT_TRANSLATE_NOOP("CFrameDialogColours", "影2の色"),
     &CVLParams::shadow2Fill, nullptr, nullptr, kGroupShadow2},
    {CFrameId::kCanvasColour, kNoControlId, QT_TRANSLATE_NOOP("CFrameDialogColours", "キャンバスの色"),
     &CVLParams::canvasFill, nullptr, nullptr, kGroupCount},
    {CFrameId::kGlowColour, CFrameId::kGlowSwatch, QT_TRANSLATE_NOOP("CFrameDialogColours", "光彩の色"), nullptr,
     [](CVLParams& p) { return &p.extra.glowColor; }, [](CVLParams&) { return &glowAlphaAllowed; }, kGroupCount},
}};

}  // namespace

// Hands the swatches addresses inside the record, not values, so the record must stay where it is
// while they are in use. In return, an edit needs only update() on the swatch to show.
void CFrameDialogColours::BindSwatches()
{
    CVLParams& params = dialog_.Params();
    for (const CColourKind& k : kColourKinds) {
        // The canvas row has no swatch and is passed over by the test below.
        auto* swatch = qobject_cast<CColorSampleCtrl*>(dialog_.Control(k.swatch));
        if (swatch == nullptr)
            continue;
        swatch->SetCaption(QCoreApplication::translate("CFrameDialogColours", k.title));
        if (k.fill != nullptr)
            swatch->SetFill(&(params.*k.fill));
        else
            swatch->SetColor(k.color(params), k.alphaAllowed(params));
    }
}

// A colour's button and its swatch lead to the same Open call, so either one brings up the same
// window.
void CFrameDialogColours::Connect()
{
    for (std::size_t i = 0; i < kColourKinds.size(); ++i) {
        if (auto* button = qobject_cast<QAbstractButton*>(dialog_.Control(kColourKinds[i].button))) {
            QObject::connect(button, &QAbstractButton::clicked, &dialog_, [this, i] { Open(i); });
            // A "..." button is named after the colour it opens.
            if (button->text() == QLatin1String("..."))
                button->setAccessibleName(QCoreApplication::translate("CFrameDialogColours", kColourKinds[i].title));
        }
        if (auto* swatch = qobject_cast<CColorSampleCtrl*>(dialog_.Control(kColourKinds[i].swatch)))
            QObject::connect(swatch, &CColorSampleCtrl::clicked, &dialog_, [this, i] { Open(i); });
    }
}

// Keeps at most one window for each kind: a second request brings the open one to the front. A new
// window is connected, entered in windows_, given the preview's checker colours if there are any,
// and then activated.
void CFrameDialogColours::Open(std::size_t kind)
{
    const CColourKind& k = kColourKinds[kind];
    if (CColorDialogBase* open = windows_[kind]) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    const CEditorContext& context = dialog_.Context();
    CVLParams& params = dialog_.Params();
    // Parented to the main window, which outlives the dialog; without one they stand alone.
    QWidget* owner = dialog_.window() != &dialog_ ? dialog_.window() : nullptr;
    const QString title = QCoreApplication::translate("CFrameDialogColours", k.title);
    CColorDialogBase* window = nullptr;
    if (k.fill != nullptr) {
        // This window receives the fill's address and edits the record in place, so it must not
        // stay open after the record is gone.
        auto* fillDialog = new CVLSelectColorDialog(title, &(params.*k.fill), context.prompts, owner);
        // The record already holds the new fill when this runs; only the swatch and the image are
        // left to refresh. The row is captured by value, and the dialog as context ends the
        // connection when it is destroyed.
        QObject::connect(fillDialog, &CVLSelectColorDialog::brushChanged, &dialog_, [this, k] {
            if (QWidget* swatch = dialog_.Control(k.swatch))
                swatch->update();
            dialog_.RenderCurrent();
        });
        window = fillDialog;
        windows_[kind] = window;
        fillDialog->OpenAndPlace(context.store, owner);
    } else {
        auto* colourDialog = new CXSelectColorDialog(title, owner);
        // This window reports a colour instead of editing the record, so the handler stores it
        // before the swatch and the image are refreshed.
        QObject::connect(colourDialog, &CXSelectColorDialog::colorChanged, &dialog_, [this, k](ARGB color) {
            *k.color(dialog_.Params()) = color;
            if (QWidget* swatch = dialog_.Control(k.swatch))
                swatch->update();
            dialog_.RenderCurrent();
        });
        colourDialog->SetTransparencyAllowed(*k.alphaAllowed(params) != 0);
        colourDialog->SetColor(*k.color(params));
        window = colourDialog;
        windows_[kind] = window;
    }
    // Frees the slot, so that the next Open creates a new window instead of raising one that has
    // been closed.
    QObject::connect(window, &CColorDialogBase::closed, &dialog_, [this, kind] { windows_[kind] = nullptr; });
    if (context.previewBackground != nullptr)
        window->MakeCheckerBrush(context.previewBackground->BaseColor(), context.previewBackground->CellColor());
    // A fill window was already opened and placed in its branch above.
    if (k.fill == nullptr)
        window->OpenAndPlace(context.store, owner);
    // Some desktops leave a window that merely appears in the background: it asks to be active.
    window->show();
    window->raise();
    window->activateWindow();
}

// Carries the record's state into an open window, and does nothing when the kind has none. A fill
// window reads its fill again; a plain colour window gets the transparency flag and, only with
// resendColour, the colour.
void CFrameDialogColours::Sync(std::size_t kind, bool resendColour)
{
    const CColourKind& k = kColourKinds[kind];
    CColorDialogBase* open = windows_[kind];
    if (open == nullptr)
        return;
    if (auto* fillDialog = qobject_cast<CVLSelectColorDialog*>(open)) {
        fillDialog->SyncFromBrush();
    } else if (auto* colourDialog = qobject_cast<CXSelectColorDialog*>(open)) {
        colourDialog->SetTransparencyAllowed(*k.alphaAllowed(dialog_.Params()) != 0);
        if (resendColour)
            colourDialog->SetColor(*k.color(dialog_.Params()));
    }
}

// For a record that may have changed as a whole, so plain colours are sent again too.
void CFrameDialogColours::SyncAll()
{
    for (std::size_t kind = 0; kind < kColourKinds.size(); ++kind)
        Sync(kind, true);
}

// With text and outline shown, for example, the windows of the second outline and both shadows are
// closed. Those of the shown groups stay open and take over the transparency flag, but are not
// sent their colour again.
void CFrameDialogColours::FollowStyle(const std::vector<CDecorationGroup>& shown)
{
    // The canvas and the glow belong to no group and are left alone.
    for (std::size_t kind = 0; kind < kColourKinds.size(); ++kind) {
        if (kColourKinds[kind].group == kGroupCount)
            continue;
        const bool isShown = std::find(shown.begin(), shown.end(), kColourKinds[kind].group) != shown.end();
        if (!isShown) {
            // Closing reaches the handler set in Open, which empties the slot.
            if (CColorDialogBase* open = windows_[kind])
                open->close();
        } else {
            Sync(kind, false);
        }
    }
}

void CFrameDialogColours::RecolourBoards()
{
    const CPreviewBackground* background = dialog_.Context().previewBackground;
    if (background == nullptr)
        return;
    for (CColorDialogBase* open : windows_)
        if (open != nullptr)
            open->MakeCheckerBrush(background->BaseColor(), background->CellColor());
}

void CFrameDialogColours::RepaintSamples()
{
    for (CColorDialogBase* open : windows_)
        if (open != nullptr)
            open->RepaintSample();
}

// The windows can belong to the main window and so outlive the dialog, while the fill windows work
// directly on the record. Call this before either the dialog or the record goes away.
void CFrameDialogColours::CloseAll()
{
    for (QPointer<CColorDialogBase>& open : windows_) {
        if (open != nullptr) {
            // Closing saves the window's place; nothing of the dialog is told any more.
            QObject::disconnect(open, nullptr, &dialog_, nullptr);
            open->close();
        }
        // Emptied by hand, because the handler that does this on closing has just been
        // disconnected.
        open = nullptr;
    }
}

}  // namespace vitrelle
