// SPDX-License-Identifier: MIT
#pragma once

#include "color_dialog_base.h"
#include "dialog_units.h"
#include "editor_context.h"
#include "frame_dialog_binding.h"
#include "frame_dialog_colours.h"
#include "frame_dialog_layout.h"
#include "frame_dialog_output.h"
#include "frame_dialog_profiles.h"
#include "frame_dialog_template.h"
#include "internal_update_anchor.h"
#include "params.h"
#include "preview_renderer.h"
#include "save_state_receiver.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vitrelle {

class CVLCtrl;

// The main editing dialog: the controls of its template on one child widget of the view, with
// the preview in place of the placeholder. It owns the record and renders it; its jobs are done
// by parts, each in a class of its own: the layout, the binding of controls to the record, the
// colour windows, the image output and the profiles.
class CVitrelleFrameDialog : public QWidget, public CSaveStateReceiver {
    Q_OBJECT

public:
    // Creates every control of the template at the template's size. The layout is measured by
    // InitDialog; until then resizing moves nothing.
    explicit CVitrelleFrameDialog(const CEditorContext& context, QWidget* parent = nullptr);
    ~CVitrelleFrameDialog() override;

    // The dialog's initialisation: replaces the placeholder by the preview, squares the swatches,
    // fills the lists, measures the layout, binds every control and renders the first image.
    void InitDialog();

    // The working record every control is bound to.
    CVLParams& Params() { return params_; }
    CVLCtrl* PreviewControl() const { return previewCtrl_; }
    // The text of the text box, which is not part of the record.
    std::u16string Text() const;

    // Renders the text with the record in its writing direction and shows the result, at once
    // or, when renders take longer than a frame, as soon as the worker has it.
    void RenderCurrent();
    // Makes the preview show the image of the current text and record, waiting for or doing the
    // render still outstanding.
    void FinishRendering() { renderer_.Finish(); }
    CPreviewRenderer& Renderer() { return renderer_; }
    // Writes every bound control from the record (silently) and renders once.
    void UpdateControlsFromParams() { binding_.ShowRecord(); }
    // Applies the style list's choice: groups shown, stacked and labelled, then renders.
    void ApplyStyleSelection() { binding_.ApplyStyleSelection(); }
    // Pictures and tooltips of the three alignment buttons for the writing direction.
    void UpdateAlignmentButtons() { binding_.UpdateAlignmentButtons(); }
    // Shows the window of the settings beyond the classic ones (made at initialisation).
    void OpenMoreSettings();
    QWidget* MoreSettingsWindow() const { return moreSettings_; }

    // Profiles: loading by name, the buttons' enabling.
    bool LoadProfile(const std::u16string& name) { return profiles_.Load(name); }
    void UpdateProfileButtons() { profiles_.UpdateButtons(); }

    // Image output: the save command (the save button, menu, Ctrl+S), saving under a chosen name
    // and the clipboard copy.
    void OnSaveImage() { output_.OnSaveImage(); }
    bool SaveImageAs(const std::shared_ptr<CVLBitmap>& image) { return output_.SaveImageAs(image); }
    // The image of the current text and record when there is one that can be saved or copied,
    // otherwise null. Finishes a render still outstanding.
    std::shared_ptr<CVLBitmap> CurrentImage() const { return output_.CurrentImage(); }
    // Why the last rendering gave no image when the settings explain it (a fixed canvas too
    // small for the text); empty otherwise.
    const QString& RenderProblem() const { return renderProblem_; }
    void CopyImageToClipboard() { output_.CopyImageToClipboard(); }
    // Menu commands the view hands on: save (kCommandSaveAs) and copy (kCommandCopyImage).
    void OnCommand(int command) { output_.OnCommand(command); }

    // Colour windows: text, outline, outline 2, shadow, shadow 2 and canvas, in this order.
    static constexpr std::size_t kColourKinds = CFrameDialogColours::kKinds;
    void OpenColorDialog(std::size_t kind) { colours_.Open(kind); }
    CColorDialogBase* ColorDialog(std::size_t kind) const { return colours_.Window(kind); }
    // Brings every open colour window in line with the record.
    void SyncColorDialogs() { colours_.SyncAll(); }
    // Closes every open colour window (their places are saved).
    void CloseColorDialogs() { colours_.CloseAll(); }

    QWidget* Control(int id) const;
    QWidget* Preview() const;
    const CDialogUnits& Units() const { return units_; }
    const CEditorContext& Context() const { return context_; }

    // The measured layout (frame_dialog_layout.h).
    bool IsLayoutReady() const { return layout_.IsReady(); }
    int PreviewLeft() const { return layout_.PreviewLeft(); }
    int PreviewTop() const { return layout_.PreviewTop(); }
    int PreviewRightGap() const { return layout_.PreviewRightGap(); }
    int PreviewBottomGap() const { return layout_.PreviewBottomGap(); }
    int GroupGap() const { return layout_.GroupGap(); }
    int GroupTop() const { return layout_.GroupTop(); }
    const std::vector<QRect>& GroupRects(CDecorationGroup group) const { return layout_.GroupRects(group); }
    const std::vector<int>& BottomRowGaps() const { return layout_.BottomRowGaps(); }
    void CaptureGroupRects(std::span<const int> group, std::vector<QRect>& rects) const
    {
        layout_.CaptureGroupRects(group, rects);
    }
    void StackGroup(std::span<const int> group, const std::vector<QRect>& rects, int& y)
    {
        layout_.StackGroup(group, rects, y);
    }
    void StackGroup(CDecorationGroup group, int& y) { layout_.StackGroup(group, y); }
    void ShowGroup(std::span<const int> group, bool show) { layout_.ShowGroup(group, show); }
    // Repaints every descendant at once, so that moved, shown and hidden controls are drawn now.
    void RedrawChildren();

    // Whether the preview holds a valid image; the save button and the save and copy commands follow it.
    bool HasImage() const { return hasImage_; }
    void SetImageAvailable(bool available);

    // Whether the main window may close now (asked through the document's close check).
    bool ConfirmClose() { return output_.ConfirmClose(); }
    // Called once when the main window goes away, after the window placement was written.
    void SaveLastExitValues() { profiles_.SaveLastExitValues(); }
    // The end of the desktop session: the last-used settings are saved without asking anything.
    void SaveState() override;

    // The parts, for each other.
    CFrameDialogLayout& Layout() { return layout_; }
    CFrameDialogBinding& Binding() { return binding_; }
    CFrameDialogColours& Colours() { return colours_; }
    // While the returned anchor lives, the dialog is writing its own controls: their change
    // notifications are not the user's edits.
    CInternalUpdateAnchor QuietUpdate() { return CInternalUpdateAnchor(internalUpdate_); }
    bool IsWritingControls() const { return internalUpdate_ > 0; }

signals:
    void imageAvailabilityChanged(bool available);
    // An image was saved to `path`: it becomes the document's file.
    void imageSaved(const QString& path);
    // The render problem changed (empty once renderings succeed again).
    void renderProblemChanged(const QString& problem);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* CreateCustomControl(const CDialogControl& control, QWidget* parent);
    void CreatePreviewControl();
    void ShowImage(const std::shared_ptr<CVLBitmap>& image);
    // Fills the lists the template leaves empty and gives buttons their faces and pictures.
    void DressControls();

    CEditorContext context_;
    CDialogUnits units_;
    CVLCtrl* previewCtrl_ = nullptr;
    QWidget* moreSettings_ = nullptr;
    bool hasImage_ = false;
    QString renderProblem_;
    int internalUpdate_ = 0;
    CVLParams params_;

    CFrameDialogLayout layout_{*this};
    CFrameDialogBinding binding_{*this};
    CFrameDialogColours colours_{*this};
    CFrameDialogOutput output_{*this};
    CFrameDialogProfiles profiles_{*this};
    // Last: it goes first, waiting for a render in flight while everything it reports to exists.
    CPreviewRenderer renderer_;
};

}  // namespace vitrelle
