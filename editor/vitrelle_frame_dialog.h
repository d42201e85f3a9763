#pragma once

#include "color_dialog_base.h"
#include "dialog_units.h"
#include "editor_context.h"
#include "frame_dialog_template.h"
#include "params.h"
#include "render.h"
#include "save_state_receiver.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;

namespace vitrelle {

class CVLCtrl;
class CFontComboBox;
struct CVLEdgeDeltas;

// Raises a counter for as long as it lives, so that the change notifications the dialog causes
// while it writes its own controls are told apart from the user's edits.
class CInternalUpdateAnchor {
public:
    explicit CInternalUpdateAnchor(int& counter) : counter_(counter) { ++counter_; }
    virtual ~CInternalUpdateAnchor() { --counter_; }
    CInternalUpdateAnchor(const CInternalUpdateAnchor&) = delete;
    CInternalUpdateAnchor& operator=(const CInternalUpdateAnchor&) = delete;

private:
    int& counter_;
};

// The main editing dialog: the controls of template 310 on one child widget of the view, with the
// preview in place of its placeholder and the measured layout that keeps preview and bottom row
// following the window while the left column stays put.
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

    // Renders the text with the record in its writing direction and shows the result.
    void RenderCurrent();
    // Writes every bound control from the record (silently) and renders once.
    void UpdateControlsFromParams();
    // Applies the style list's choice: groups shown, stacked and labelled, then renders.
    void ApplyStyleSelection();
    // Pictures and tooltips of the three alignment buttons for the writing direction.
    void UpdateAlignmentButtons();

    // Profiles: loading by name, the buttons' enabling, the last-exit values.
    bool LoadProfile(const std::u16string& name);
    void UpdateProfileButtons();

    // Image output: the save command (the save button, menu, Ctrl+S), saving under a chosen name
    // and the clipboard copy.
    void OnSaveImage();
    bool SaveImageAs(const std::shared_ptr<CVLBitmap>& image);
    // The preview's image when there is one that can be saved or copied, otherwise null.
    std::shared_ptr<CVLBitmap> CurrentImage() const;
    void CopyImageToClipboard();
    // Menu commands the view hands on: save (kCommandSaveAs) and copy (kCommandCopyImage).
    void OnCommand(int command);

    // Colour dialogs: text, outline, outline 2, shadow, shadow 2 and canvas, in this order.
    static constexpr std::size_t kColourKinds = 6;
    void OpenColorDialog(std::size_t kind);
    CColorDialogBase* ColorDialog(std::size_t kind) const { return colourDialogs_[kind]; }
    // Brings every open colour dialog in line with the record.
    void SyncColorDialogs();
    // Closes every open colour dialog (their places are saved).
    void CloseColorDialogs();

    QWidget* Control(int id) const;
    QWidget* Preview() const { return preview_; }
    const CDialogUnits& Units() const { return units_; }
    const CEditorContext& Context() const { return context_; }

    bool IsLayoutReady() const { return layoutReady_; }
    int PreviewLeft() const { return previewLeft_; }
    int PreviewTop() const { return previewTop_; }
    int PreviewRightGap() const { return previewRightGap_; }
    int PreviewBottomGap() const { return previewBottomGap_; }
    int GroupGap() const { return groupGap_; }
    int GroupTop() const { return groupTop_; }
    const std::vector<QRect>& GroupRects(CDecorationGroup group) const { return groupRects_[group]; }
    const std::vector<int>& BottomRowGaps() const { return bottomRowGaps_; }

    // Records each member's rectangle, tops and bottoms relative to the topmost member.
    void CaptureGroupRects(std::span<const int> group, std::vector<QRect>& rects) const;
    // Places the group with its topmost member at y, then advances y past it by groupGap.
    void StackGroup(std::span<const int> group, const std::vector<QRect>& rects, int& y);
    void StackGroup(CDecorationGroup group, int& y);
    // Enables and shows, or disables and hides, every member.
    void ShowGroup(std::span<const int> group, bool show);
    // Repaints every descendant at once, so that moved, shown and hidden controls are drawn now.
    void RedrawChildren();

    // Whether the preview holds a valid image; the save button and the save and copy commands follow it.
    bool HasImage() const { return hasImage_; }
    void SetImageAvailable(bool available);

    // Whether the main window may close now (asked through the document's close check).
    bool ConfirmClose();
    // Called once when the main window goes away, after the window placement was written.
    void SaveLastExitValues();
    // The end of the desktop session: the last-used settings are saved without asking anything.
    void SaveState() override;

signals:
    void imageAvailabilityChanged(bool available);
    // An image was saved to `path`: it becomes the document's file.
    void imageSaved(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* CreatePreviewControl();
    QWidget* CreateCustomControl(const CDialogControl& control, QWidget* parent);
    void CenterSwatches();
    void FitListToItems(int id);
    void MeasureLayout();
    void BindSwatches();

    // Binding (frame_dialog_binding.cpp).
    void ConnectControls();
    void ConnectNumberField(int id, float CVLParams::*field, float low, float high, bool clamp);
    void ConnectMarginField(int id, std::int32_t CVLParams::*field);
    void SetFieldText(int id, const std::string& text);
    void SelectIndex(int id, int index);
    void OnEdgeDrag(bool finished, const CVLEdgeDeltas& deltas);
    QComboBox* Combo(int id) const;
    QLineEdit* Edit(int id) const;

    // Colour dialogs (frame_dialog_colours.cpp).
    void ConnectColourControls();
    void SyncColorDialog(std::size_t kind, bool resendColour);
    void FollowStyleInColorDialogs(const std::vector<CDecorationGroup>& shown);
    void RecolourColorDialogBoards();
    void RepaintColorDialogSamples();

    // Profiles (frame_dialog_profiles.cpp).
    void ConnectProfileControls();
    void OnProfileDropDown();
    void OnProfileSelected(int index);
    void SetProfileName(const std::optional<std::u16string>& name);
    void OnLoadProfileClicked();
    void OnSaveProfileClicked();
    void OnDeleteProfileClicked();
    std::u16string ProfileFieldText() const;

    CEditorContext context_;
    CDialogUnits units_;
    QWidget* preview_ = nullptr;
    CVLCtrl* previewCtrl_ = nullptr;
    bool hasImage_ = false;

    // Output state: the last path chosen for saving, and what was saved last.
    QString lastSavePath_;
    std::unique_ptr<CVLParams> savedParams_;
    std::u16string savedText_;

    std::array<QPointer<CColorDialogBase>, kColourKinds> colourDialogs_;
    int internalUpdate_ = 0;
    CVLRenderContext renderContext_;
    CVLParams params_;

    bool layoutReady_ = false;
    int previewLeft_ = 0;
    int previewTop_ = 0;
    int previewRightGap_ = 0;
    int previewBottomGap_ = 0;
    std::array<std::vector<QRect>, kGroupCount> groupRects_;
    std::vector<int> bottomRowGaps_;
    int groupGap_ = 0;
    int groupTop_ = 0;
};

}  // namespace vitrelle
