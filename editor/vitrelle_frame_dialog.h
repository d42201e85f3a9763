#pragma once

#include "dialog_units.h"
#include "editor_context.h"
#include "frame_dialog_template.h"
#include "save_state_receiver.h"

#include <QRect>
#include <QWidget>

#include <array>
#include <span>
#include <vector>

namespace vitrelle {

// The main editing dialog: the controls of template 310 on one child widget of the view, with the
// preview in place of its placeholder and the measured layout that keeps preview and bottom row
// following the window while the left column stays put.
class CVitrelleFrameDialog : public QWidget, public CSaveStateReceiver {
    Q_OBJECT

public:
    // Creates every control of the template at the template's size. The layout is measured by
    // InitDialog; until then resizing moves nothing.
    explicit CVitrelleFrameDialog(const CEditorContext& context, QWidget* parent = nullptr);

    // The dialog's initialisation: replaces the placeholder by the preview, squares the swatches,
    // fills the outline width lists and measures the layout.
    void InitDialog();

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

    // Whether the preview holds an image; the save button and the save and copy commands follow it.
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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* CreatePreviewControl();
    void CenterSwatches();
    void MeasureLayout();

    CEditorContext context_;
    CDialogUnits units_;
    QWidget* preview_ = nullptr;
    bool hasImage_ = false;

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
